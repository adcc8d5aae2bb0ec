/*
 * Refuses any link target but a web page with a host or a mail address, then hands what is left to
 * whichever Opener the Seams hold, by default one that calls QDesktopServices. openLink opens only
 * a non-empty result of safeLinkUrl.
 */
#include "skinload/links.h"

#include <QDesktopServices>
#include <QUrlQuery>

namespace Dialmere::SkinLoad {

namespace {

class RealOpener : public Links::Opener {
public:
    bool open(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

} // namespace

} // namespace Dialmere::SkinLoad

template <>
Dialmere::SkinLoad::Links::Opener& Dialmere::App::Seams::real<Dialmere::SkinLoad::Links::Opener>() {
    static Dialmere::SkinLoad::RealOpener opener;
    return opener;
}

namespace Dialmere::SkinLoad {

namespace Links {

QUrl safeLinkUrl(const QString& target) {
    QString text = target.trimmed();
    if (text.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        text.prepend(QLatin1String("http://"));
    QUrl url(text);
    if (!url.isValid() || url.isRelative())
        return QUrl();
    const QString scheme = url.scheme(); // QUrl keeps schemes in lower case
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        if (url.host().isEmpty())
            return QUrl();
        return url;
    }
    if (scheme == QLatin1String("mailto")) {
        if (url.hasQuery()) {
            // Compare the keys as a mail program reads them: decoded, any case.
            QStringList kept;
            // Each kept item is rebuilt from its encoded key and value, so its encoding stays as
            // it was; only the comparison decodes, so "%41ttach" reads as "attach" and is dropped.
            const auto items = QUrlQuery(url).queryItems(QUrl::FullyEncoded);
            for (const auto& item : items) {
                const QString key =
                    QUrl::fromPercentEncoding(item.first.toUtf8()).trimmed().toLower();
                if (key != QLatin1String("attach") && key != QLatin1String("attachment"))
                    kept.append(item.first + QLatin1Char('=') + item.second);
            }
            // When every item was an attachment request, the query is cleared.
            url.setQuery(kept.isEmpty() ? QString() : kept.join(QLatin1Char('&')));
        }
        return url;
    }
    return QUrl();
}

bool openLink(const QString& target) {
    const QUrl url = safeLinkUrl(target);
    if (url.isEmpty())
        return false;
    return App::Seams::current<Opener>().open(url);
}

} // namespace Links

} // namespace Dialmere::SkinLoad
