#include "calls/query_encoding.h"

#include <QByteArray>

namespace travalto {

std::string encode_query_value(std::string_view text) {
    // Qt's percent-encoding on the bytes themselves (QUrl's would read them as UTF-8 first).
    return QByteArray(text.data(), qsizetype(text.size())).toPercentEncoding().toStdString();
}

} // namespace travalto
