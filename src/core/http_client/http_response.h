#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <optional>
#include <utility>
#include <variant>

namespace zarvo {

// The header lines of a response, in the order received.
struct HttpHeaders {
    QList<std::pair<QByteArray, QByteArray>> lines;

    // The value of the first line named `name` (compared without case).
    std::optional<QByteArray> value(QByteArrayView name) const {
        for (const auto& [n, v] : lines)
            if (n.compare(name, Qt::CaseInsensitive) == 0) return v;
        return std::nullopt;
    }
    bool operator==(const HttpHeaders&) const = default;
};

// A response with its body decoded as T (nothing for downloads, whose body went to a file).
template <class T = std::monostate>
struct HttpResponse {
    int statusCode = 0;
    HttpHeaders headers;
    T data{};

    bool operator==(const HttpResponse&) const = default;
};

}  // namespace zarvo
