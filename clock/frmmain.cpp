#include "clock/frmmain.h"

#include "app/commandline.h"
#include "app/keysignal.h"
#include "app/keysignalreceiver.h"
#include "app/seams.h"
#include "clock/caption.h"
#include "clock/clockaccessible.h"
#include "clock/clockkeys.h"
#include "clock/csystrayicon.h"
#include "clock/endreport.h"
#include "clock/facescale.h"
#include "clock/frmmenu.h"
#include "clock/menucommands.h"
#include "clock/placement.h"
#include "clock/skin.h"
#include "clock/timewatch.h"
#include "core/conversions.h"
#include "core/keys.h"
#include "core/store.h"
#include "core/timeformat.h"
#include "core/twips.h"
#include "desktop/compositor.h"
#include "desktop/windowhints.h"
#include "desktop/windowshape.h"
#include "desktop/windowstate.h"
#include "skin/modskin.h"
#include "skin/picture.h"
#include "skin/picturevariants.h"
#include "skin/region.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <cmath>

// The icon lives in this static library: make sure it is linked in.
static void initResources() {
    Q_INIT_RESOURCE(dialmere);
}

namespace Dialmere::Clock {

namespace {

// Twips to whole logical pixels, kept within what a window can be.
int toPixels(double twips, double twipsPerPixel) {
    const double px = std::nearbyint(twips / twipsPerPixel);
    return int(qBound(-1000000.0, px, 1000000.0));
}

} // namespace

frmMain::frmMain(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Dialmere"));
    setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
    initResources();
    setWindowIcon(QIcon(QStringLiteral(":/dialmere/dialmere.png")));
    // Where no face is drawn (a skin without a loadable picture) the window
    // shows the palette's own window colour, never the skins' magenta key.
    setAutoFillBackground(true);
    m_wayland = Desktop::windowSystemIsWayland();
    // Shown, hidden, kept above and activated through the window manager's
    // events: never out of the taskbar's sight by a race with it.
    m_windowState = new Desktop::WindowState(this, true);
    connect(m_windowState, &Desktop::WindowState::shownChanged, this, [this] { wakeTick(); });
    setTranslucent(Desktop::compositorRunning());
    // A compositor that starts or stops is followed at once: the skin is
    // loaded again into a window made the other way.
    auto* compositor = new Desktop::CompositorWatch(this);
    connect(compositor, &Desktop::CompositorWatch::changed, this, [this](bool running) {
        if (running != m_translucent && !m_quitting && !skin()->isLoading())
            skin()->InitSkin();
    });
    resize(Skins::SkinReader::DefaultWidthTwips / 15, Skins::SkinReader::DefaultHeightTwips / 15);

    lblClock = new Caption(this);
    lblClock->setObjectName(QStringLiteral("lblClock"));
    lblClock->setBackdrop([this](QPainter& painter, const QRect& rect) {
        Caption::paintFace(painter, rect, m_face, m_translucent, palette().window());
    });
    lblClock->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblClock->move(0, 0);
    lblClock->installEventFilter(this);
    ClockAccessible::installFor(this);
    // Moves without a button pressed start the quick-show.
    setMouseTracking(true);
    // The date tooltip is for a clock that sits on the desktop, which is
    // hardly ever the active window: Qt otherwise shows tooltips of the
    // active window only.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    imgShow = new ImageHolder(QStringLiteral("imgShow"), this);
    imgHide = new ImageHolder(QStringLiteral("imgHide"), this);
    new ScaleWatch(this, [this] { followScale(); });

    // Armed for each second on the wall clock; setting the clock wakes it.
    timTimer = new Desktop::RealtimeTimer(this);
    timTimer->setObjectName(QStringLiteral("timTimer"));
    connect(timTimer, &Desktop::RealtimeTimer::timeout, this, &frmMain::wake);
    connect(timTimer, &Desktop::RealtimeTimer::clockSet, this, &frmMain::wake);

    new DialogPlacer(this);

    m_keySignals = new App::KeySignalReceiver(
        this, [this](int keyCode) { keyDown(keyCode); }, this);
    m_keySignals->setFrontHandler([this] { bringToFront(); });
}

frmMain::~frmMain() = default;

bool frmMain::start() {
    SysIcon = new CSystrayIcon(nullptr, this);
    SysIcon->Initialize(this, windowIcon(), QStringLiteral("Dialmere"), 512);
    connect(SysIcon, &CSystrayIcon::trayEvent, this, &frmMain::trayEvent);
    connect(SysIcon, &CSystrayIcon::trayAvailabilityChanged, this,
            &frmMain::trayAvailabilityChanged);
    SysIcon->ShowIcon();
    loadSettings(true);
    // The tick runs from now on, also while the skin load below waits.
    wake();
    // A resume or a new time zone wakes it too.
    connect(new TimeWatch(this), &TimeWatch::timeChanged, this, &frmMain::wake);
    if (!skin()->InitSkin())
        return false;
    const QString earlier = EndReport::takeEarlierNote();
    if (!earlier.isEmpty())
        App::Seams::messages().tell(this, QMessageBox::Warning, QStringLiteral("Dialmere"),
                                    earlier);
    return true;
}

frmMenu* frmMain::menu() {
    if (!m_menu) {
        m_menu = std::make_unique<frmMenu>(this, !m_wayland);
        frmMenu* menu = m_menu.get();
        connect(menu, &frmMenu::onTopToggled, this, qOverload<bool>(&frmMain::setOnTop));
        connect(this, &frmMain::onTopChanged, menu, &frmMenu::setOnTopChecked);
        connect(menu, &frmMenu::skinRequested, this, &frmMain::loadSkin);
        connect(menu, &frmMenu::skinInfoRequested, this, &frmMain::aboutSkin);
        connect(menu, &frmMenu::shownRequested, m_windowState, &Desktop::WindowState::setVisible);
        connect(menu, &frmMenu::quitRequested, this, [this] {
            m_quitFromMenu = true;
            quitProgram();
        });
        menu->setOnTopChecked(m_state.OnTop);
    }
    return m_menu.get();
}

Skin* frmMain::skin() {
    if (!m_skin) {
        m_skin = std::make_unique<Skin>(*static_cast<SkinHost*>(this));
        // A wait for DMSkinLoad gives up when the program ends meanwhile.
        connect(this, &frmMain::programEnding, this, [this] { m_skin->recheckWait(); });
    }
    return m_skin.get();
}

void frmMain::loadSettings(bool moveWindow) {
    namespace K = Core::Keys::Settings;
    if (moveWindow) {
        auto place = [](const Core::Keys::Entry<QString>& key) {
            return placeTwips(Core::Store::get(key), placeTwips(key.defaultText(), 0));
        };
        const qint32 left = place(K::LeftStart);
        const qint32 top = place(K::TopStart);
        move(toPixels(left, Core::twipsPerPixelX()), toPixels(top, Core::twipsPerPixelY()));
        // Whether the place is on a screen depends on the window's size,
        // which the skin gives: decided when the window is first shown.
        m_placeOnShow = true;
    }
    m_state.dateToolTip = Core::Store::get(K::DateToolTip);
    m_state.timeFormat = Core::Store::get(K::TimeFormat);
    m_state.dateFormat = Core::Store::get(K::DateFormat);
    m_state.dock = Core::Store::get(K::Dock);
    // The menu form is loaded here at start-up, which restores the module list.
    menu();
    setOnTop(Core::Store::get(K::OnTop));
    m_state.quickShow = Core::Store::get(K::QuickShow);
    skin()->setWatching(Core::Store::getTick(K::WatchSkin));
    // Written only when it changed: a store that cannot be written, or whose
    // lock another program holds, then costs the start nothing.
    if (Core::Store::getText(K::Version) != App::CommandLine::version())
        Core::Store::saveKey(K::Version, App::CommandLine::version());
}

void frmMain::setOnTop(bool on) {
    m_state.OnTop = on;
    applyOnTop();
    emit onTopChanged(on);
}

void frmMain::applyOnTop() {
    const bool OnTop = m_state.OnTop;
    if (m_wayland)
        return; // no Wayland compositor takes the request; the flag stays stored
    // The modules the clock starts from now on are kept above it too, or it
    // would cover them.
    qputenv("DIALMERE_KEEP_ABOVE", OnTop ? "1" : "0");
    if (m_windowState->onX11()) {
        // Asked of the window manager directly: a change of Qt's flag would
        // make Qt replace the native window at its next showing (F2,
        // Restore), and the new one would show in the taskbar. The window
        // state asks when the manager can take it.
        m_windowState->setAbove(OnTop);
        return;
    }
    Qt::WindowFlags flags = windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, OnTop);
    if (flags == windowFlags())
        return;
    if (QWindow* window = windowHandle()) {
        // The native window takes the new layer as it is: QWidget's own
        // setWindowFlags() would hide the window and could move it.
        const QPoint place = screenPlace();
        overrideWindowFlags(flags);
        window->setFlags(flags);
        // Qt may now believe the window stands at the origin of the window
        // manager's frame; tell it the real place again, so a later showing
        // does not move the clock.
        if (isVisible() && pos() != place)
            move(place);
    } else {
        const bool wasVisible = isVisible();
        const QRect place = geometry();
        setWindowFlags(flags);
        setGeometry(place);
        if (wasVisible)
            show();
    }
}

int frmMain::leftTwips() const {
    return int(std::lround(x() * Core::twipsPerPixelX()));
}
int frmMain::topTwips() const {
    return int(std::lround(y() * Core::twipsPerPixelY()));
}

void frmMain::setGeometryTwips(int left, int top, int widthTwips, int heightTwips) {
    const double tx = Core::twipsPerPixelX();
    const double ty = Core::twipsPerPixelY();
    // A window is at least one pixel and at most what X11 can map.
    const int w = qBound(1, toPixels(widthTwips, tx), 16384);
    const int h = qBound(1, toPixels(heightTwips, ty), 16384);
    setGeometry(toPixels(left, tx), toPixels(top, ty), w, h);
}

QPoint frmMain::screenPlace() const {
    // Just after the window manager has taken a shown window, Qt's idea of its
    // position can be the window's place in the manager's frame (0, 0) for a
    // while; the window system's own answer is always right.
    if (isVisible()) {
        if (const auto place = Desktop::windowSystemPlace(const_cast<frmMain*>(this)))
            return *place;
    }
    return pos();
}

bool frmMain::saveWindowSettings() {
    namespace K = Core::Keys::Settings;
    Core::Store::KeyTexts changed;
    const auto keep = [&changed](const auto& key, const QString& text) {
        if (Core::Store::get(key.sectionText(), key.nameText(), QString()) != text)
            changed.append({key.nameText(), text});
    };
    // On Wayland the clock never learns where its window is: the place of
    // the last X11 session stays stored rather than a made-up one.
    if (!m_wayland) {
        const QPoint place = screenPlace();
        keep(K::LeftStart, Core::Conv::numberText(place.x() * Core::twipsPerPixelX()));
        keep(K::TopStart, Core::Conv::numberText(place.y() * Core::twipsPerPixelY()));
    }
    keep(K::OnTop, Core::Conv::flagText(m_state.OnTop));
    // One write, and none when nothing changed: a held lock or a store that
    // cannot be written costs the end at most one wait.
    return changed.isEmpty() ||
           Core::Store::saveAll(QLatin1String(Core::Keys::Section::Settings), changed);
}

void frmMain::loadSkin(const QString& t) {
    if (skin()->isLoading())
        return;
    namespace K = Core::Keys::Skin;
    if (t == QLatin1String(K::TypeOwn)) {
        // The browser stores the type of the skin it chooses. Until then a
        // valid stored skin keeps its own type: "dm" would have the next load
        // read an imported skin with the wrong keys if the user cancels.
        if (!Skins::isValidSkin(Core::Store::get(K::Dir), Core::Store::get(K::Name)))
            Core::Store::saveKey(K::Type, t);
        startSkinLoad(nullptr);
        return;
    }
    Core::Store::saveKey(K::Type, t);
    Core::Store::saveKey(K::Dir, QString());
    Core::Store::saveKey(K::Name, QString());
    skin()->InitSkin();
}

bool frmMain::startSkinLoad(qint64* pid) {
    const QString program = MenuCommands::modulePath(QStringLiteral("DMSkinLoad"));
    qint64 started = 0;
    // Started for the wait at start-up, the browser is of no use without
    // this clock and ends with it.
    const bool ok = pid ? App::Seams::processes().startChild(program, {}, &started)
                        : App::Seams::processes().startDetachedWithPid(program, {}, &started);
    if (ok) {
        if (pid)
            *pid = started;
        return true;
    }
    App::Seams::messages().ask(
        this, QMessageBox::Warning, QStringLiteral("Dialmere"),
        tr("The skin browser could not be started:\n%1").arg(QDir::toNativeSeparators(program)),
        QMessageBox::Ok);
    return false;
}

void frmMain::aboutSkin() {
    skin()->aboutSkin();
}

void frmMain::keyDown(int keyCode) {
    switch (keyCode) {
    case App::KeySignal::F2:
        // Whoever asked for the load (the user at the clock, Apply in the
        // skin browser) finds the clock the active window after it.
        m_activateAfterLoad = true;
        // A load that is running (waiting for DMSkinLoad) picks the choice up
        // itself.
        if (!skin()->isLoading())
            skin()->InitSkin();
        break;
    case App::KeySignal::F5:
        lblClock->setToolTip(QString());
        loadSettings(false);
        break;
    case App::KeySignal::F10:
        quitProgram();
        break;
    default: // any other key does nothing
        break;
    }
}

void frmMain::quitProgram() {
    if (m_quitting) {
        // Ended already; only the box about what was lost is still up. A
        // signal or the session's end does not wait for it.
        if (m_lingering)
            QCoreApplication::quit();
        return;
    }
    m_quitting = true;
    timTimer->stop();
    // The menu form first (module list), then the window (place, on-top),
    // then the tray icon. A store that refused the list refuses the place
    // too: asking again would only wait on its lock again.
    EndReport::Unstored unstored;
    unstored.modules = m_menu && !m_menu->unload();
    unstored.place = unstored.modules || !saveWindowSettings();
    if (SysIcon)
        SysIcon->HideIcon();
    hide();
    emit programEnding();
    if (QWidget* box = EndReport::report(unstored, m_quitFromMenu)) {
        // Everything is done but the box: the socket goes now, so a clock
        // started meanwhile takes over, and the program ends with the box.
        m_lingering = true;
        m_keySignals->deleteLater();
        m_keySignals = nullptr;
        connect(box, &QObject::destroyed, QCoreApplication::instance(), &QCoreApplication::quit);
        QTimer::singleShot(EndReport::LingerMs, QCoreApplication::instance(),
                           &QCoreApplication::quit);
        return;
    }
    QCoreApplication::quit();
}

void frmMain::bringToFront() {
    if (m_quitting)
        return;
    if (skin()->isLoading()) {
        m_activateAfterLoad = true; // once the load shows it
        return;
    }
    m_windowState->show(); // the menu offers Minimize again once it finds the clock shown
    m_windowState->activate();
}

void frmMain::trayAvailabilityChanged(bool available) {
    if (m_quitting || !SysIcon)
        return;
    if (available) {
        SysIcon->ShowIcon(); // does nothing when the icon is there already
        return;
    }
    SysIcon->HideIcon();
    if (!m_windowState->wantShown() && !skin()->isLoading())
        m_windowState->show();
}

void frmMain::tick() {
    m_tick.tick(App::Seams::clock().now(), m_state, *this);
}

void frmMain::wake() {
    if (m_quitting)
        return;
    // One reading of the clock serves the tick and the arming.
    const QDateTime now = App::Seams::clock().now();
    m_tick.tick(now, m_state, *this);
    paintNow();
    scheduleTick(now);
}

void frmMain::scheduleTick(const QDateTime& now) {
    if (m_quitting)
        return;
    const qint64 due = m_tick.nextTickAt(now, captionOnScreen());
    if (App::Seams::clock().isSystemClock())
        timTimer->startAt(due);
    else // a made-up time: wait the span
        timTimer->start(int(due - now.toMSecsSinceEpoch()));
}

void frmMain::paintNow() {
    // The caption's update is otherwise painted when the event loop comes
    // round to it; painting it here puts the new second on screen sooner.
    if (isVisible())
        QCoreApplication::sendPostedEvents(this, QEvent::UpdateRequest);
}

bool frmMain::captionOnScreen() const {
    // Qt's visibility, and the window manager's: a window it has not mapped
    // yet shows nothing.
    return lblClock->isVisible() && (!m_windowState->onX11() || m_windowState->shownNow());
}

void frmMain::wakeTick() {
    if (!m_tick.sleeping() || m_quitting || !captionOnScreen())
        return;
    const QDateTime now = App::Seams::clock().now();
    setCaption(Core::formatTime(now.time(), m_state.timeFormat));
    scheduleTick(now);
}

void frmMain::setTranslucent(bool on) {
    m_translucent = on;
    setAttribute(Qt::WA_TranslucentBackground, on);
    // A translucent window fills what its face leaves itself (paintEvent).
    setAutoFillBackground(!on);
}

void frmMain::followCompositor() {
    const bool on = m_compositorProbe ? m_compositorProbe() : Desktop::compositorRunning();
    if (on == m_translucent || isVisible())
        return;
    setTranslucent(on);
    // A native window keeps the visual it was made with: drop it, and the
    // next show() makes one with or without alpha. The states set by hand
    // are set again on that showing.
    if (testAttribute(Qt::WA_WState_Created))
        destroy();
}

void frmMain::setFace(const QImage& face) {
    // Shares the holder's pixels: a face is already in a format the window
    // draws without converting (RGB32 or premultiplied ARGB32).
    m_face = face;
    update();
}

void frmMain::hideForLoad() {
    m_windowState->hide();
    followCompositor();
}

void frmMain::showAfterLoad() {
    m_windowState->show();
    if (m_activateAfterLoad) {
        m_activateAfterLoad = false;
        m_windowState->activate();
    }
}

void frmMain::applySkin(const Skins::SkinData& data, QPoint place) {
    const double tx = Core::twipsPerPixelX();
    const double ty = Core::twipsPerPixelY();
    const QRgb key = Skins::colourValueToRgb(data.transColor);
    // Each picture in the form this window draws, made once for a file that
    // is both faces. A picture that did not load leaves the earlier one.
    // Drawn for this window's screen (the reader chose each file's variant
    // for it).
    const double ratio = pictureScale();
    const QImage shown = ImageHolder::drawnForm(data.shown.image, m_translucent, key, ratio);
    const QImage hidden =
        data.hidden.image.cacheKey() == data.shown.image.cacheKey()
            ? shown
            : ImageHolder::drawnForm(data.hidden.image, m_translucent, key, ratio);
    if (data.shown.loaded())
        imgShow->setPicture(shown, m_translucent, key, data.shown.path);
    else
        imgShow->redraw(m_translucent, key, ratio);
    if (data.hidden.loaded())
        imgHide->setPicture(hidden, m_translucent, key, data.hidden.path);
    else
        imgHide->redraw(m_translucent, key, ratio);

    // An Olvo skin's window takes the size of its shown picture; without any
    // picture it keeps the default size rather than shrinking to nothing.
    QSize size(Skins::SkinReader::DefaultWidthTwips, Skins::SkinReader::DefaultHeightTwips);
    if (data.windowTwips)
        size = *data.windowTwips;
    else if (!imgShow->picture().isNull())
        size = QSize(
            int(Skins::roundToRange(imgShow->logicalSize().width() * tx, INT32_MIN, INT32_MAX)),
            int(Skins::roundToRange(imgShow->logicalSize().height() * ty, INT32_MIN, INT32_MAX)));
    setGeometryTwips(int(std::lround(place.x() * tx)), int(std::lround(place.y() * ty)),
                     size.width(), size.height());
    // A taller skin at a place docked to the bottom would hang off the
    // screen: the whole window stays on it.
    if (!m_wayland && !m_placeOnShow)
        keepWholeOnScreen();

    setCaptionStyle(data.caption);
}

void frmMain::setCaptionStyle(const Skins::CaptionStyle& style) {
    const double tx = Core::twipsPerPixelX();
    const double ty = Core::twipsPerPixelY();
    if (style.alignment)
        m_captionAlignment = *style.alignment;
    // An alignment outside 0..2 counts as left.
    const Qt::Alignment horizontal = m_captionAlignment == 1   ? Qt::AlignRight
                                     : m_captionAlignment == 2 ? Qt::AlignHCenter
                                                               : Qt::AlignLeft;
    lblClock->setAlignment(horizontal | Qt::AlignTop);

    QPalette pal = lblClock->palette();
    if (style.background)
        pal.setColor(QPalette::Window, QColor::fromRgb(*style.background));
    lblClock->setAutoFillBackground(style.background.has_value());
    if (style.textColour)
        pal.setColor(QPalette::WindowText, QColor::fromRgb(*style.textColour));
    lblClock->setPalette(pal);

    QFont font = lblClock->font();
    if (style.fontFace)
        font.setFamily(*style.fontFace);
    if (style.fontSize)
        font.setPointSizeF(*style.fontSize);
    if (style.bold)
        font.setBold(*style.bold);
    lblClock->setFont(font);

    // Placed after the font, so an automatic size fits the text.
    lblClock->move(int(std::nearbyint(style.x / tx)), int(std::nearbyint(style.y / ty)));
    switch (style.size) {
    case Skins::CaptionStyle::Size::Fixed:
        lblClock->resize(qMax(0, int(std::nearbyint(style.width / tx))),
                         qMax(0, int(std::nearbyint(style.height / ty))));
        break;
    case Skins::CaptionStyle::Size::Window:
        lblClock->resize(size());
        break;
    case Skins::CaptionStyle::Size::Auto:
        break;
    }
    setCaptionAutoSize(style.size == Skins::CaptionStyle::Size::Auto);
}

void frmMain::showFace(bool hidden, QRgb key) {
    m_faceHidden = hidden;
    m_faceKey = key;
    const QImage& picture = (hidden ? imgHide : imgShow)->picture();
    setFace(picture);
    lblClock->setVisible(!hidden);
    // The outline of the picture as drawn, in device pixels. A face without
    // a picture, or one that is all transparent, leaves the window a plain
    // rectangle: an empty shape would make the clock invisible and
    // unreachable.
    QRegion shape;
    if (!picture.isNull())
        shape = Skins::bitmapToRegion(picture, key);
    if (shape.isEmpty())
        shape = QRegion(QRect(QPoint(), Skins::deviceSize(size(), pictureScale())));
    Desktop::setWindowShape(this, shape);
}

void frmMain::setCaptionAutoSize(bool on) {
    m_captionAutoSize = on;
    if (on)
        lblClock->adjustSize();
}

void frmMain::setCaption(const QString& text) {
    if (lblClock->text() == text)
        return;
    lblClock->setText(text);
    if (m_captionAutoSize)
        lblClock->adjustSize();
    // The first time shown is told at once; later ones at the minute check.
    if (accessibleDescription().isEmpty())
        minutePassed();
}

QString frmMain::captionToolTip() const {
    return lblClock->toolTip();
}
void frmMain::setCaptionToolTip(const QString& text) {
    lblClock->setToolTip(text);
}
void frmMain::setHide(bool hide) {
    skin()->setHide(hide);
}

void frmMain::focusIfVisible() {
    if (isVisible()) {
        m_windowState->activate();
        setFocus();
    }
}

void frmMain::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_translucent && m_face.isNull())
        painter.fillRect(rect(), palette().window()); // no face: a plain window
    painter.drawImage(0, 0, m_face);                  // one picture pixel per device pixel
}

void frmMain::keyPressEvent(QKeyEvent* event) {
    const ClockKeys::Action action = ClockKeys::actionFor(event->key(), event->modifiers());
    switch (action.kind) {
    case ClockKeys::Action::Signal:
        keyDown(action.keyCode);
        break;
    case ClockKeys::Action::Menu:
        openMenu(mapToGlobal(rect().center()));
        break;
    case ClockKeys::Action::Move:
        moveByKeys(action.by);
        break;
    case ClockKeys::Action::ToggleFaces:
        toggleHide();
        break;
    case ClockKeys::Action::None:
        QWidget::keyPressEvent(event);
        break;
    }
}

// An arrow key moves the clock as a drag by that much would: docked at the
// end, and its place stored when it ends, as after a drag.
void frmMain::moveByKeys(QPoint by) {
    if (m_wayland)
        return; // only the compositor places a Wayland window
    move(screenPlace() + by);
    if (m_state.dock)
        dockToEdges();
}

void frmMain::minutePassed() {
    QString description = lblClock->text();
    if (!lblClock->toolTip().isEmpty())
        description += QLatin1Char('\n') + lblClock->toolTip();
    ClockAccessible::announce(this, lblClock, description);
}

void frmMain::mousePressEvent(QMouseEvent* event) {
    buttonDown(event);
}

void frmMain::mouseMoveEvent(QMouseEvent* event) {
    if (m_drag.dragging) {
        drag(event);
    } else if (m_state.quickShow == 1 && m_state.hideMode) {
        // The shown face for a while; the tick puts the hidden one back.
        m_state.quickShow = 2;
        skin()->setHide(false);
    }
    // Tray events arrive through trayEvent(), never as moves of the window.
}

void frmMain::mouseReleaseEvent(QMouseEvent*) {
    buttonUp();
}

void frmMain::mouseDoubleClickEvent(QMouseEvent* event) {
    doubleClick(event);
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched != lblClock)
        return QWidget::eventFilter(watched, event);
    // The tick sleeps while the caption is off the screen.
    if (event->type() == QEvent::Show)
        wakeTick();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        buttonDown(static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::MouseMove: // the caption only drags
        if (m_drag.dragging)
            drag(static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::MouseButtonRelease:
        buttonUp();
        return true;
    case QEvent::MouseButtonDblClick:
        doubleClick(static_cast<QMouseEvent*>(event));
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

// The pointer's position in the window, in twips, from its place on the
// screen: positions relative to a window that is being moved can lag behind
// the move, the screen position never does. For the caption the offset of
// the caption in the window cancels out, as it does for the press point.
void frmMain::buttonDown(QMouseEvent* event) {
    switch (event->button()) {
    case Qt::LeftButton: {
        if (m_wayland) {
            // Only the compositor may move a Wayland window.
            if (QWindow* window = windowHandle())
                window->startSystemMove();
            break;
        }
        // The window's place as the window system has it: Qt's can lag just
        // after the window was shown or moved.
        const QPoint place = screenPlace();
        const double tx = Core::twipsPerPixelX(), ty = Core::twipsPerPixelY();
        const float left = float(place.x() * tx), top = float(place.y() * ty);
        const QPointF pointer = event->globalPosition();
        m_drag = Core::Drag::pressAt(left, top, float(pointer.x() * tx) - left,
                                     float(pointer.y() * ty) - top);
        break;
    }
    case Qt::RightButton:
        openMenu(event->globalPosition().toPoint());
        break;
    default: // the middle button only snaps at its release
        break;
    }
}

void frmMain::drag(QMouseEvent* event) {
    const double tx = Core::twipsPerPixelX(), ty = Core::twipsPerPixelY();
    const QPointF pointer = event->globalPosition();
    const QPointF to =
        m_drag.to(float(leftTwips()), float(topTwips()), float(pointer.x() * tx - leftTwips()),
                  float(pointer.y() * ty - topTwips()));
    move(toPixels(to.x(), tx), toPixels(to.y(), ty));
}

void frmMain::buttonUp() {
    m_drag.dragging = false;
    if (m_state.dock)
        dockToEdges();
}

// Qt delivers a double-click as press, release, double-click, release: the
// double-click stands for the second press, so it toggles once and starts no
// drag. Another button's double-click is that button's press.
void frmMain::doubleClick(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        toggleHide();
    else
        buttonDown(event);
}

void frmMain::toggleHide() {
    m_state.hideMode = !m_state.hideMode;
    skin()->setHide(m_state.hideMode);
}

void frmMain::dockToEdges() {
    if (m_wayland)
        return; // neither the window's place nor the screen's is known there
    const qint16 distance = Core::Store::get(Core::Keys::Settings::DockDistance);
    // The edges of the monitor the window stands on.
    const QRect window(screenPlace(), size());
    const QScreen* on = QGuiApplication::screenAt(window.center());
    if (!on)
        on = screen();
    if (!on)
        return;
    const QPoint to = Docking::dockToEdgesPixels(window, on->geometry(), distance,
                                                 Core::twipsPerPixelX(), Core::twipsPerPixelY());
    if (to != window.topLeft())
        move(to);
}

void frmMain::openMenu(const QPoint& pos) {
    menu()->popup(pos, isVisible(), SysIcon && SysIcon->Visible());
}

void frmMain::trayEvent(int code) {
    switch (code) {
    case CSystrayIcon::LeftDown:
        if (isVisible()) {
            m_windowState->activate();
            setFocus();
        }
        break;
    case CSystrayIcon::LeftDoubleClick:
        if (isVisible())
            toggleHide();
        break;
    case CSystrayIcon::RightDown:
        // After the tray icon has finished with its own press.
        QTimer::singleShot(0, this, [this] {
            if (!m_quitting)
                openMenu(QCursor::pos());
        });
        break;
    default:
        break;
    }
}

void frmMain::closeEvent(QCloseEvent* event) {
    // Closed by the window system: end as Quit does, everything stored.
    quitProgram();
    event->accept();
}

void frmMain::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {
        if (m_placeOnShow) {
            m_placeOnShow = false;
            keepOnScreens();
        }
    }
    QWidget::showEvent(event);
}

void frmMain::keepOnScreens() {
    QList<QRect> screens;
    for (const QScreen* s : QGuiApplication::screens())
        screens << s->geometry();
    const QPoint to = placeOnScreens(geometry(), screens);
    if (to != pos())
        move(to);
}

void frmMain::keepWholeOnScreen() {
    const QRect window = geometry();
    const QScreen* on = QGuiApplication::screenAt(window.center());
    if (!on)
        on = QGuiApplication::screenAt(window.topLeft());
    if (!on)
        return; // off every screen: the start's own check moves it
    const QPoint to = keepWithin(window, on->geometry());
    if (to != window.topLeft())
        move(to);
}

} // namespace Dialmere::Clock
