#pragma once

#include <QObject>
#include <QString>

#include <deque>
#include <utility>

class QWebEngineLoadingInfo;
class QWebEnginePage;

namespace travalto {

// Which documents of one page are the program's own embedded pages: served by the asset
// handler, the load that made them a success. The engine's error page at a local address, or any
// other document there that did not load from the assets, is not one. A document is known by the
// token its bridge script names it with, and judged once: from the end of the load under way when
// it is first heard of (its scripts run before that load ends), or from the last load when none
// is.
class ServedDocuments : public QObject {
    Q_OBJECT
public:
    enum class Verdict { served, not_served, undecided };

    explicit ServedDocuments(QWebEnginePage& page);

    Verdict verdict(const QString& document);

signals:
    // A load has ended: the documents undecided until then have their verdict.
    void decided();

private:
    void load_finished(const QWebEngineLoadingInfo& info);
    void remember(const QString& document, Verdict verdict);

    bool loading_ = false;
    bool last_load_served_ = false;
    // The few latest documents: a page shows one at a time. One pushed out is judged again as
    // one first heard of.
    std::deque<std::pair<QString, Verdict>> documents_;
};

} // namespace travalto
