#include "calls/query_encoding.h"

#include <QByteArray>
#include <QUrl>

namespace travalto {

std::string encode_query_value(std::string_view text) {
    return QUrl::toPercentEncoding(QByteArray::fromRawData(text.data(), qsizetype(text.size())))
        .toStdString();
}

} // namespace travalto
