// The data-link file reader: the input is the file. It is decoded, read as the
// file's entries and as its connection string, and turned into connection
// parameters; a missing value may raise Exception, nothing else may escape.

#include "FuzzSupport.h"

#include "core/Exceptions.h"
#include "core/data/ConnectionCollection.h"
#include "core/files/UDLFile.h"
#include "core/startup/Dm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::Bytes(data, size);
    const QString text = DecodeSettingsFileText(bytes);
    (void)TUDLFile::SplitInitString(text);

    const QString path = fuzz::ProcessFolder() + QStringLiteral("/zelt.udl");
    fuzz::WriteFile(path, bytes);
    const TUDLFile file(path);
    for (const char* name : {"Provider", "Data Source", "Initial Catalog", "User ID", "Password", "Port"}) {
        try {
            (void)file.GetValue(QString::fromLatin1(name));
        } catch (const Exception&) {
        }
    }
    (void)UdlUsesSqlLogin(path);
    QString connection;
    try {
        connection = GetUdlConnectionString(path);
    } catch (const Exception&) {
        return 0;
    }
    (void)UdlStringUsesIntegratedLogin(connection);
    (void)UdlStringForLog(connection);
    try {
        (void)ConnectionParamsFromUdl(connection, QStringLiteral("user"), QStringLiteral("secret"));
    } catch (const Exception&) {
    }
    return 0;
}
