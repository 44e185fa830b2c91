#pragma once
// URL loading over HTTP. Each client makes its own loader on the queue it
// runs on (the loader and its replies belong to that thread): cookies are
// never kept (a client that needs a session handles its cookie itself),
// redirects are never followed (a client decides whether a new address may
// be asked), and every request ends by its transfer timeout.
#include <chrono>

class QNetworkAccessManager;
class QNetworkRequest;
class QObject;
class QUrl;

namespace platform {

// A loader living on the calling thread, deleted with `parent`.
QNetworkAccessManager* newUrlLoader(QObject* parent);

// A request that follows no redirect and gives up once no byte has moved
// for `transferTimeout`.
QNetworkRequest urlRequest(const QUrl& url, std::chrono::milliseconds transferTimeout);

} // namespace platform
