/*
 * Builds the login the database connection uses: the host, port, user and password as given, a pin
 * file of trusted server fingerprints in the config folder, and a callback that asks the user
 * before a server seen for the first time is trusted.
 */
#include "ServerLogin.h"

#include "sys/Dialogs.h"
#include "sys/Folders.h"

#include <QDir>

QString FirstContactQuestion(const QString& host, int port, const QString& fingerprint)
{
    return QStringLiteral("Første tilkobling til databaseserveren %1:%2.\r\r"
                          "Serverens fingeravtrykk (SHA-256):\r%3\r\r"
                          "Sammenlign med fingeravtrykket serveren viste da den ble satt opp. "
                          "Stoler du på denne serveren?")
        .arg(host)
        .arg(port)
        .arg(fingerprint);
}

zv::db::ServerLogin StationServerLogin(const QString& host, int port, const QString& user, const QString& password)
{
    zv::db::ServerLogin login;
    login.host = host;
    login.port = port;
    login.user = user;
    login.password = password;
    login.pinFile = QDir(zv::sys::Folders::configFolder()).filePath(QStringLiteral("server-certificates"));
    // The question defaults to No, so pressing Enter without reading rejects an unknown server.
    login.acceptFirst = [host, port](const QString& fingerprint) {
        return zv::sys::Dialogs::current().yesNo(FirstContactQuestion(host, port, fingerprint),
                                                 QStringLiteral("Databaseserver"), zv::sys::DialogButton::No,
                                                 zv::sys::DialogIcon::Warning);
    };
    return login;
}
