/*
 * Keeps the icon record and the shown state, and passes add, modify and delete to a TrayBackend
 * chosen through Seams. Each setter writes one field and, while updates on change are on, sends a
 * modify carrying only that field's flag. Show and hide do nothing when already in that state. A
 * refused request leaves the state as it was and emits NIError with the backend's error. The Qt
 * backend makes its QSystemTrayIcon at the first accepted add or modify and turns its activations
 * into mouse codes.
 */
#include "clock/csystrayicon.h"

#include "desktop/traywatch.h"

#include <QSystemTrayIcon>

namespace Dialmere::Clock {

// ---- the record ----

QString NotifyIconData::tipField(const QString& tip) {
    // Example: a 70-character tip keeps 63 characters, and the zero becomes the 64th with no
    // blanks. A 10-character tip gets the zero at 11 and then 53 blanks, 64 in all.
    QString field = tip.left(TipMax);
    field += QChar(0);
    return field.leftJustified(TipField, QLatin1Char(' '));
}

QString NotifyIconData::tipText() const {
    const qsizetype end = szTip.indexOf(QChar(0));
    // A field without a zero character yields at most its first 63 characters.
    return end < 0 ? szTip.left(TipMax) : szTip.left(end);
}

// ---- the real backend ----

int QtTrayBackend::codeFor(int activationReason) {
    switch (activationReason) {
    case QSystemTrayIcon::Trigger:
        return CSystrayIcon::LeftDown;
    case QSystemTrayIcon::DoubleClick:
        return CSystrayIcon::LeftDoubleClick;
    case QSystemTrayIcon::Context:
        return CSystrayIcon::RightDown;
    case QSystemTrayIcon::MiddleClick:
        return 519; // middle button down: nobody acts on it
    // Any other reason gives 0, which the connection in notify does not pass on.
    default:
        return 0;
    }
}

QtTrayBackend::QtTrayBackend(QObject* parent) : TrayBackend(parent) {
    // The watch gets the same availability test, and its change is forwarded as trayChanged. The
    // backend owns it.
    auto* watch =
        new Desktop::TrayWatch([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, this);
    connect(watch, &Desktop::TrayWatch::changed, this, &TrayBackend::trayChanged);
}

bool QtTrayBackend::trayAvailable() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

bool QtTrayBackend::notify(Message message, const NotifyIconData& data) {
    if (message == Delete) {
        // Taking the icon away always works, also when the tray has gone.
        if (m_icon)
            m_icon->hide();
        m_lastError = 0;
        return true;
    }
    // Without a notification area QSystemTrayIcon::show() still claims success
    // while nothing appears: that is a refusal.
    if (!trayAvailable()) {
        m_lastError = ErrorNoTray;
        return false;
    }
    if (!m_icon) {
        m_icon = new QSystemTrayIcon(this);
        connect(m_icon, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    if (const int code = codeFor(reason))
                        emit activated(code);
                });
    }
    // Only fields whose flag is set are applied, so a modify from a setter touches just that
    // property.
    if (data.uFlags & NotifyIconData::FlagIcon)
        m_icon->setIcon(data.hIcon);
    if (data.uFlags & NotifyIconData::FlagTip)
        m_icon->setToolTip(data.tipText());
    // Modify only updates the icon; only Add shows it.
    if (message == Add)
        m_icon->show();
    m_lastError = 0;
    return true;
}

// ---- CSystrayIcon ----

namespace {
class QtTrayBackendMaker : public TrayBackendMaker {
public:
    TrayBackend* make() override { return new QtTrayBackend; }
};
} // namespace

} // namespace Dialmere::Clock

template <>
Dialmere::Clock::TrayBackendMaker& Dialmere::App::Seams::real<Dialmere::Clock::TrayBackendMaker>() {
    static Dialmere::Clock::QtTrayBackendMaker maker;
    return maker;
}

namespace Dialmere::Clock {

CSystrayIcon::CSystrayIcon(TrayBackend* backend, QObject* parent)
    : QObject(parent), m_backend(backend) {
    // When the maker returns null, the Qt backend is used instead, so m_backend is never null
    // after construction.
    if (!m_backend)
        m_backend = App::Seams::current<TrayBackendMaker>().make();
    if (!m_backend)
        m_backend = new QtTrayBackend;
    // This object becomes the backend's owner, also for a backend the caller passed in.
    m_backend->setParent(this);
    connect(m_backend, &TrayBackend::activated, this, &CSystrayIcon::trayEvent);
    connect(m_backend, &TrayBackend::trayChanged, this,
            [this] { emit trayAvailabilityChanged(m_backend->trayAvailable()); });
}

CSystrayIcon::~CSystrayIcon() {
    HideIcon();
}

void CSystrayIcon::Initialize(QWidget* hWnd, const QIcon& hIcon, const QString& sTip,
                              quint32 uCallbackMessage) {
    m_data.cbSize = 88;
    m_data.hIcon = hIcon;
    m_data.hWnd = hWnd;
    m_data.szTip = NotifyIconData::tipField(sTip);
    m_data.uCallbackMessage = uCallbackMessage;
    m_data.uFlags = NotifyIconData::FlagAll;
    m_data.uID = 1;
    m_iconShown = false;
    m_updateOnChange = true;
}

bool CSystrayIcon::send(TrayBackend::Message message) {
    const bool accepted = m_backend->notify(message, m_data);
    if (!accepted)
        emit NIError(m_backend->lastError());
    return accepted;
}

bool CSystrayIcon::ShowIcon() {
    if (m_iconShown)
        return false;
    const bool accepted = send(TrayBackend::Add);
    if (accepted)
        m_iconShown = true;
    return accepted;
}

bool CSystrayIcon::HideIcon() {
    if (!m_iconShown)
        return false;
    const bool accepted = send(TrayBackend::Delete);
    if (accepted)
        m_iconShown = false;
    return accepted;
}

bool CSystrayIcon::Update() {
    if (!m_iconShown)
        return false;
    return send(TrayBackend::Modify);
}

void CSystrayIcon::changed(quint32 flag) {
    if (!m_updateOnChange)
        return;
    // The single flag holds only for this send, and FlagAll is restored right after, so the next
    // ShowIcon carries the whole record. While the icon is hidden, Update sends nothing and the
    // new field waits in the record.
    m_data.uFlags = flag;
    Update();
    m_data.uFlags = NotifyIconData::FlagAll;
}

QIcon CSystrayIcon::IconHandle() const {
    return m_data.hIcon;
}

void CSystrayIcon::setIconHandle(const QIcon& hIcon) {
    m_data.hIcon = hIcon;
    changed(NotifyIconData::FlagIcon);
}

QString CSystrayIcon::TipText() const {
    return m_data.tipText();
}

void CSystrayIcon::setTipText(const QString& sTip) {
    m_data.szTip = NotifyIconData::tipField(sTip);
    changed(NotifyIconData::FlagTip);
}

quint32 CSystrayIcon::CallbackMessage() const {
    return m_data.uCallbackMessage;
}

void CSystrayIcon::setCallbackMessage(quint32 uCallbackMessage) {
    m_data.uCallbackMessage = uCallbackMessage;
    changed(NotifyIconData::FlagMessage);
}

bool CSystrayIcon::UpdateOnChange() const {
    return m_updateOnChange;
}
void CSystrayIcon::setUpdateOnChange(bool bUpdate) {
    m_updateOnChange = bUpdate;
}

bool CSystrayIcon::Visible() const {
    return m_iconShown;
}

void CSystrayIcon::setVisible(bool bVisible) {
    if (bVisible)
        ShowIcon();
    else
        HideIcon();
}

} // namespace Dialmere::Clock
