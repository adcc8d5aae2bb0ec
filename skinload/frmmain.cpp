#include "skinload/frmmain.h"

#include "app/seams.h"
#include "core/keys.h"
#include "core/store.h"
#include "core/twips.h"
#include "desktop/fixedwindow.h"
#include "skin/inireader.h"
#include "skin/modskin.h"
#include "skin/picture.h"
#include "skin/picturevariants.h"
#include "skin/region.h"
#include "skinload/filelists.h"
#include "skinload/links.h"
#include "skinload/previewbox.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>

// The resource of a static library must be registered by name, from outside
// any namespace.
static void initResources() {
    Q_INIT_RESOURCE(skinload);
}

namespace Dialmere::SkinLoad {

namespace {

// The design captions of the information labels, shown until the first preview.
const char* const DesignName = QT_TRANSLATE_NOOP("Dialmere::SkinLoad::frmMain", "Name");
const char* const DesignAuthor = QT_TRANSLATE_NOOP("Dialmere::SkinLoad::frmMain", "Author");
const char* const DesignEmail = "you@example.org";
const char* const DesignWeb = "https://example.org/";
const char* const DesignAbout = QT_TRANSLATE_NOOP("Dialmere::SkinLoad::frmMain", "About the skin.");

int pixelsX(int twips) {
    return qRound(twips / Core::twipsPerPixelX());
}
int pixelsY(int twips) {
    return qRound(twips / Core::twipsPerPixelY());
}

QFont designFont(bool bold = false) {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(8.25);
    font.setBold(bold);
    return font;
}

} // namespace

frmMain::frmMain(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
    initResources();
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(tr("Load Skin"));
    setWindowIcon(QIcon(QStringLiteral(":/dialmere.png")));
    setFont(designFont());
    Desktop::makeFixedSize(this, QSize(pixelsX(7485), pixelsY(4875)));
    buildControls();
    Form_Load();
}

void frmMain::buildControls() {
    // Created in tab order, so the focus chain is that order too.
    fraAbout = new QGroupBox(tr("About Skin"), this);
    fraAbout->setObjectName(QStringLiteral("fraAbout"));
    fraAbout->setGeometry(Core::twipsRect(60, 2235, 7380, 2115));
    fraAbout->setMouseTracking(true);
    fraAbout->installEventFilter(this);

    imgPreview = new PreviewBox(this);
    imgPreview->setObjectName(QStringLiteral("imgPreview"));
    imgPreview->setGeometry(Core::twipsRect(4260, 15, 3180, 2175));
    imgPreview->setToolTip(tr("Double click to change modes."));
    connect(imgPreview, &PreviewBox::doubleClicked, this, &frmMain::imgPreview_DblClick);

    filSkin = new FileListBox(this);
    filSkin->setObjectName(QStringLiteral("filSkin"));
    filSkin->setGeometry(Core::twipsRect(2130, 15, 2085, 2175));
    filSkin->setPattern(QStringLiteral("*.ini"));
    // Only skins, of any of the three formats: another INI file would give a
    // preview of "ERROR" labels and, chosen, a clock without a face.
    filSkin->setFileTest(SkinChoice::isSkinFile);
    connect(filSkin, &FileListBox::rowClicked, this, &frmMain::filSkin_Click);

    dirSkin = new DirListBox(this);
    dirSkin->setObjectName(QStringLiteral("dirSkin"));
    dirSkin->setGeometry(Core::twipsRect(150, 15, 1950, 1665));
    connect(dirSkin, &DirListBox::changed, this, &frmMain::dirSkin_Change);
    connect(dirSkin, &DirListBox::cannotOpen, this, &frmMain::dirSkin_CannotOpen);

    drvSkin = new DriveListBox(this);
    drvSkin->setObjectName(QStringLiteral("drvSkin"));
    drvSkin->setGeometry(Core::twipsRect(135, 1860, 1965, 315));
    connect(drvSkin, &DriveListBox::changed, this, &frmMain::drvSkin_Change);
    connect(drvSkin, &DriveListBox::notReady, this, &frmMain::drvSkin_NotReady);

    // Labels sized to their text, one line each; a stranger's text is shown as
    // plain text, never as markup. They keep the mouse to themselves: a move
    // over a label is never a move over the frame.
    const auto makeLabel = [this](const char* name, int left, int top, const char* text) {
        auto* label = new QLabel(fraAbout);
        label->setObjectName(QLatin1String(name));
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(false);
        label->move(pixelsX(left), pixelsY(top));
        label->setMouseTracking(true);
        label->setAttribute(Qt::WA_NoMousePropagation);
        label->installEventFilter(this);
        setCaption(label, tr(text));
        return label;
    };
    lblName = makeLabel("lblName", 285, 285, DesignName);
    lblName->setFont(designFont(true));
    lblName->adjustSize();
    lblAuthor = makeLabel("lblAuthor", 375, 555, DesignAuthor);
    lblEmail = makeLabel("lblEmail", 360, 870, DesignEmail);
    lblWeb = makeLabel("lblWeb", 360, 1230, DesignWeb);
    lblAbout = makeLabel("lblAbout", 525, 1620, DesignAbout);
    for (QLabel* link : {lblEmail, lblWeb}) {
        QFont font = designFont();
        font.setUnderline(true);
        link->setFont(font);
        link->adjustSize();
        link->setCursor(Qt::PointingHandCursor);
        setLabelColour(link, LinkBlue);
    }

    // No default button: Enter presses the button that has the focus (which a
    // plain window's buttons do only with autoDefault); Escape is Cancel.
    const auto makeButton = [this](const char* name, const char* caption, int left) {
        auto* button = new QPushButton(tr(caption), this);
        button->setObjectName(QLatin1String(name));
        button->setGeometry(Core::twipsRect(left, 4410, 1050, 435));
        button->setAutoDefault(true);
        button->setDefault(false);
        return button;
    };
    cmdApply = makeButton("cmdApply", QT_TR_NOOP("&Apply"), 6390);
    cmdCancel = makeButton("cmdCancel", QT_TR_NOOP("&Cancel"), 5280);
    cmdOK = makeButton("cmdOK", QT_TR_NOOP("&OK"), 4155);
    connect(cmdApply, &QPushButton::clicked, this, &frmMain::cmdApply_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmMain::cmdCancel_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmMain::cmdOK_Click);

    setTabOrder(filSkin, dirSkin);
    setTabOrder(dirSkin, drvSkin);
    // The buttons in the order they stand, left to right.
    setTabOrder(drvSkin, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    setTabOrder(cmdCancel, cmdApply);
    filSkin->setFocus();

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &frmMain::cmdCancel_Click);
}

// ---------------------------------------------------------------------------
// Load and the lists

void frmMain::Form_Load() {
    const QString dir = Core::Store::get(Core::Keys::Skin::Dir);
    const QString name = Core::Store::get(Core::Keys::Skin::Name);
    if (!SkinChoice::isValidSkin(dir, name)) {
        openOnFirstSample();
        return;
    }

    // The drive first: its change moves the folder list to the drive's current
    // folder, and the stored folder is set after that.
    if (!drvSkin->setDrive(dir))
        return;
    if (!dirSkin->setPath(dir))
        return;
    filSkin->setPath(dir);
    for (int row = 0; row < filSkin->listCount(); ++row) {
        if (filSkin->list(row) == name) {
            filSkin->setListIndex(row);
            break;
        }
    }
    // A name that matches no row exactly (another letter case) selects none,
    // and the preview keeps its design content.
    if (filSkin->listIndex() >= 0)
        showSkinPreview(filSkin->path(), filSkin->list(filSkin->listIndex()));
}

// A first start (no valid skin stored): the lists open on the sample skins
// with the first skin chosen and previewed, so OK alone gives a clock. Without
// samples they stay on the working folder and the preview as designed.
void frmMain::openOnFirstSample() {
    const QString samples = normalFolder(App::Seams::current<PlaceSource>().places().samples);
    if (samples.isEmpty() || !QFileInfo(samples).isDir() || !drvSkin->setDrive(samples) ||
        drvSkin->drive() != samples)
        return;
    // The samples folder itself, then its subfolders in the folder list's order.
    QStringList folders{samples};
    for (int row = 0; row < dirSkin->count(); ++row) {
        if (dirSkin->rowLevel(row) > dirSkin->rowLevel(dirSkin->currentRow()))
            folders.append(dirSkin->rowPath(row));
    }
    for (const QString& folder : folders) {
        if (!dirSkin->setPath(folder))
            continue;
        if (filSkin->listCount() > 0) {
            filSkin->setListIndex(0); // its click shows the preview
            return;
        }
    }
    dirSkin->setPath(samples); // no skin in any of them: the samples stay shown
}

void frmMain::drvSkin_Change() {
    // The folder list moves to the chosen place.
    const QString drive = drvSkin->drive();
    if (dirSkin->setPath(drive))
        return;
    // Neither the drive's folder nor its root opens: show where the lists are.
    drvSkin->followFolder(dirSkin->path());
}

void frmMain::drvSkin_NotReady(const QString& drive) {
    App::Seams::messages().ask(this, QMessageBox::Warning, tr("Drive Not Ready"),
                               tr("The drive %1 cannot be read.").arg(drive), QMessageBox::Ok);
}

void frmMain::dirSkin_Change() {
    filSkin->setPath(dirSkin->path());
    drvSkin->followFolder(dirSkin->path());
}

void frmMain::dirSkin_CannotOpen(const QString& folder) {
    App::Seams::messages().ask(this, QMessageBox::Warning, tr("Folder Not Readable"),
                               tr("The folder %1 cannot be opened.").arg(folder), QMessageBox::Ok);
}

void frmMain::filSkin_Click() {
    const int row = filSkin->listIndex();
    if (row >= 0)
        showSkinPreview(filSkin->path(), filSkin->list(row));
}

// ---------------------------------------------------------------------------
// The buttons and closing

bool frmMain::isSkinSelected() const {
    return SkinChoice::isSkinSelected();
}

bool frmMain::storeSelectedSkin() {
    if (filSkin->fileName().isEmpty()) {
        App::Seams::messages().ask(this, QMessageBox::Warning, tr("No Skin Selected"),
                                   tr("Please choose a skin first."), QMessageBox::Ok);
        return false;
    }
    // A failed signal is silent (no clock running: the choice waits for its
    // next start). A failed save must not look like success: the user is
    // told, no F2 goes out, and the window stays open with the choice.
    if (SkinChoice::storeChoice(filSkin->path(), filSkin->fileName()) !=
        SkinChoice::Stored::NotSaved)
        return true;
    App::Seams::messages().ask(this, QMessageBox::Warning, tr("Load Skin"),
                               tr("The chosen skin could not be stored in\n%1\n\n"
                                  "Check that this file and its folder may be written.")
                                   .arg(QDir::toNativeSeparators(Core::Store::filePath())),
                               QMessageBox::Ok);
    return false;
}

void frmMain::cmdOK_Click() {
    if (!storeSelectedSkin())
        return;
    m_closing = true;
    close();
}

void frmMain::cmdApply_Click() {
    storeSelectedSkin();
}

void frmMain::cmdCancel_Click() {
    giveUp();
    m_closing = true;
    close();
}

void frmMain::giveUp() {
    if (isSkinSelected())
        return;
    App::Seams::messages().ask(
        this, QMessageBox::Critical, tr("No Skin Selected"),
        tr("No skin was selected. Dialmere will now be shut down if it is running."),
        QMessageBox::Ok);
    SkinChoice::storeCancelMarker();
    QCoreApplication::processEvents();
}

void frmMain::closeEvent(QCloseEvent* event) {
    // The close box counts as Cancel, so a clock waiting for a choice learns
    // that the user gave up.
    if (!m_closing) {
        m_closing = true;
        giveUp();
    }
    event->accept();
}

// ---------------------------------------------------------------------------
// The preview

void frmMain::setCaption(QLabel* label, const QString& text) {
    label->setText(text);
    label->adjustSize();
}

void frmMain::showSkinPreview(const QString& folder, const QString& name) {
    // Read as the clock reads the file's format, so an imported skin shows its
    // own texts and picture too.
    const Skins::SkinData skin = SkinChoice::readSkin(
        folder, name, Skins::SkinReader::Pictures::Shown, imgPreview->devicePixelRatioF());
    const std::array<QString, 5> texts = SkinChoice::previewTexts(skin);
    setCaption(lblName, texts[0]);
    setCaption(lblAuthor, texts[1]);
    setCaption(lblEmail, texts[2]);
    setCaption(lblWeb, texts[3]);
    setCaption(lblAbout, texts[4]);
    // Without one the picture and its shape stay those of the earlier preview.
    showPreviewPicture(skin.shown, skin.transColor);
}

void frmMain::showPreviewPicture(const Skins::SkinPicture& face, qint32 transparent) {
    if (!face.loaded())
        return; // none named, missing, refused or no picture: the earlier one stays
    // The clock's edges without a compositor: the same hard edges drawn, of
    // the variant the reader took for the box's screen.
    const double ratio = imgPreview->devicePixelRatioF();
    QImage picture = Skins::hardEdges(face.image);
    picture.setDevicePixelRatio(face.image.devicePixelRatio());
    // Drawn at the box's corner at its own size: what lies beyond the box is
    // never seen, so it is neither kept nor shaped.
    const qreal factor = picture.devicePixelRatio();
    const QSize box = Skins::deviceSize(imgPreview->size(), factor);
    if (picture.width() > box.width() || picture.height() > box.height()) {
        picture = picture.copy(0, 0, qMin(picture.width(), box.width()),
                               qMin(picture.height(), box.height()));
        picture.setDevicePixelRatio(factor);
    }
    const QRgb key = Skins::colourValueToRgb(transparent);
    if (ratio == 1.0 && factor == 1.0) {
        imgPreview->setPicture(picture, Skins::bitmapToRegion(picture, key));
        return;
    }
    // On a scaled screen the cut is finer than the box's logical pixels: the
    // picture, in the screen's device pixels, is drawn with its cut pixels
    // clear, and the box's shape takes in every logical pixel it touches.
    const QImage drawn =
        Skins::pictureForDevice(Skins::withKeyCut(picture, key), ratio, std::nullopt, true);
    imgPreview->setPicture(drawn, Skins::logicalCover(Skins::bitmapToRegion(drawn, key), ratio));
}

void frmMain::imgPreview_DblClick() {
    m_hiddenPictureMode = !m_hiddenPictureMode;
    if (filSkin->fileName().isEmpty())
        return;
    const Skins::SkinData skin =
        SkinChoice::readSkin(filSkin->path(), filSkin->fileName(),
                             m_hiddenPictureMode ? Skins::SkinReader::Pictures::Hidden
                                                 : Skins::SkinReader::Pictures::Shown,
                             imgPreview->devicePixelRatioF());
    showPreviewPicture(m_hiddenPictureMode ? skin.hidden : skin.shown, skin.transColor);
}

// ---------------------------------------------------------------------------
// The links

qint32 frmMain::labelColour(const QLabel* label) {
    const QColor c = label->palette().color(QPalette::WindowText);
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

void frmMain::setLabelColour(QLabel* label, qint32 colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgb(Skins::colourValueToRgb(colour)));
    label->setPalette(palette);
}

void frmMain::lblEmail_MouseMove() {
    if (labelColour(lblEmail) != LinkRed)
        setLabelColour(lblEmail, LinkRed);
}

void frmMain::lblWeb_MouseMove() {
    if (labelColour(lblWeb) != LinkRed)
        setLabelColour(lblWeb, LinkRed);
}

void frmMain::fraAbout_MouseMove() {
    if (labelColour(lblEmail) == LinkRed)
        setLabelColour(lblEmail, LinkBlue);
    if (labelColour(lblWeb) == LinkRed)
        setLabelColour(lblWeb, LinkBlue);
}

void frmMain::lblEmail_Click() {
    Links::openLink(QStringLiteral("mailto:") + lblEmail->text());
}

void frmMain::lblWeb_Click() {
    Links::openLink(lblWeb->text());
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove) {
        if (watched == fraAbout)
            fraAbout_MouseMove();
        else if (watched == lblEmail)
            lblEmail_MouseMove();
        else if (watched == lblWeb)
            lblWeb_MouseMove();
    } else if (event->type() == QEvent::MouseButtonRelease &&
               (watched == lblEmail || watched == lblWeb)) {
        // A click: pressed and released on the label with the left button.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        auto* label = static_cast<QLabel*>(watched);
        if (mouse->button() == Qt::LeftButton &&
            label->rect().contains(mouse->position().toPoint())) {
            if (label == lblEmail)
                lblEmail_Click();
            else
                lblWeb_Click();
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace Dialmere::SkinLoad
