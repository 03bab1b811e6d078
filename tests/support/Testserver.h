#pragma once
// The test cluster's TCP address on loopback, for proxies that stand between
// it and the program.

#include <QtGlobal>

#include <arpa/inet.h>
#include <netinet/in.h>

inline sockaddr_in Testserver_Adresse() {
    sockaddr_in ziel{};
    ziel.sin_family = AF_INET;
    ziel.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ziel.sin_port = htons(quint16(qEnvironmentVariableIntValue("PGPORT")));
    return ziel;
}
