#include "exchange/senders/DirOrderSender.h"

#include "core/data/DataSet.h"
#include "core/files/FileUtils.h"
#include "core/log/ZeltLogFile.h"
#include "core/settings/ParamStores.h"
#include "exchange/senders/SendAttempts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kExportDirParam = QStringLiteral("COMMFOLDERS_EXPORTDIR");

} // namespace

TDirOrderSender::TDirOrderSender() : TOrderSender(TZeltTransportType::ttDir) {}

void TDirOrderSender::SetExportDir(const QString& value)
{
    FExportDir = AddPathDelimiter(value);
}

void TDirOrderSender::LoadParams()
{
    TOrderSender::LoadParams();
    SetExportDir(ParamStore()->GetPBNS(kExportDirParam));
}

void TDirOrderSender::Initialize()
{
    TOrderSender::Initialize();
    if (FExportDir.isEmpty()) {
        LogMsgWarning(QStringLiteral("Не указана папка для исходящих документов"));
        throw EAbort(QString());
    }
    if (!QDir().mkpath(FExportDir))
        throw Exception(QStringLiteral("Не удалось создать папку для исходящих документов %1").arg(FExportDir));
}

void TDirOrderSender::PermanentSaveParams()
{
    ParamStore()->SetPBNS(kExportDirParam, FExportDir);
    ParamStore()->SetPersistent(kExportDirParam, true);
}

void TDirOrderSender::Sending(const QStringList& Files)
{
    TOrderSender::Sending(Files);
    for (const QString& file : CryFiles(Files)) {
        const QString target = FExportDir + QFileInfo(file).fileName();
        if ((QFileInfo::exists(target) && !QFile::remove(target)) || !QFile::copy(file, target))
            throw Exception(QStringLiteral("Не удалось скопировать файл %1 в папку %2").arg(file, FExportDir));
    }
}
