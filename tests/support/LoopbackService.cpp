/*
 * Starts a catalogue server on a port chosen by start(0) and points CORVANTA_SERVICE at it; the
 * destructor unsets the variable and stops the server.
 */
#include "tests/support/TestSupport.h"

#include "server/CatalogueServer.h"

namespace testsupport {

LoopbackService::LoopbackService()
    : m_server(std::make_unique<corvanta::server::CatalogueServer>())
{
    m_port = m_server->start(0);
    // A non-positive port leaves the variable untouched.
    if (m_port > 0)
        qputenv("CORVANTA_SERVICE", baseUrl().toUtf8());
}

LoopbackService::~LoopbackService()
{
    qunsetenv("CORVANTA_SERVICE");
    m_server->stop();
}

QString LoopbackService::baseUrl() const
{
    return QString::fromStdString(m_server->baseUrl());
}

} // namespace testsupport
