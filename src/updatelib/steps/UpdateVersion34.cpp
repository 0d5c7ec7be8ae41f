// Version 34: the state registration number of a security under its short
// name, the view of the active securities, and the certificates of the
// depository's signing officers.
#include "updatelib/VersionStep.h"

#include "core/data/SqlDialect.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/StepResourceBlobs.h"
#include "updatelib/steps/StepSupport.h"

#include <QStringList>

namespace {

void moveStateRegistrationNumber()
{
    if (!ColumnExists(QStringLiteral("securities"), QStringLiteral("state_regi"))) {
        ExecuteStatement(QStringLiteral("alter table securities add state_regi varchar(20)"));
        ExecuteStatement(QStringLiteral("update securities set state_regi = state_reg_num"));
    }
    ExecuteTolerant(QStringLiteral("alter table securities drop state_reg_num"));
    ExecuteIfNotExists(QStringLiteral("create view v_securities as select * from securities where isactive='Y'"));
}

// Each officer's certificate is a resource (a ZIP holding the one .cer file,
// stored unchanged) with its key id and subject beside it. A certificate this
// build does not carry yet gets no row: a made-up certificate must never be
// taken for the officer's.
void addOfficerCertificate(const QString& resource)
{
    if (IsStepResourcePlaceholder(resource)) {
        LogLine(QStringLiteral("[предупреждение] Ресурс %1 в этой сборке ещё не поставляется (заглушка): "
                               "сертификат не добавлен.")
                    .arg(resource));
        return;
    }
    const QStringList lines = LoadScriptResource(resource + QStringLiteral(".txt")).split(QLatin1Char('\n'));
    const QString keyId = lines.value(0).trimmed();
    const QString subject = lines.value(1).trimmed();
    ExecuteInsertOrUpdate(QStringLiteral("insert into certificates (key_id, subj, effective_date) values (%1, %2, "
                                         "date '2004-04-08')")
                              .arg(TextToSQL(keyId), TextToSQL(subject)),
                          QString());
    LoadStepResourceToBlob(resource, QStringLiteral("certificates"), QStringLiteral("file"), QStringLiteral("key_id"), keyId);
}

void recreateCertificates()
{
    ExecuteTolerant(QStringLiteral("drop table certificates"));
    ExecuteIfNotExists(QStringLiteral("create table certificates (key_id varchar(12) not null, subj varchar(255), "
                                      "effective_date timestamp(3), file bytea, "
                                      "constraint certificates$PrimaryKey primary key (key_id))"));
    addOfficerCertificate(QStringLiteral("steps/v34/CERT_KEY1"));
    addOfficerCertificate(QStringLiteral("steps/v34/CERT_KEY2"));
}

} // namespace

ZELT_VERSION_STEP(34)
{
    SetSchemaVersion(QStringLiteral("34"), true);
    moveStateRegistrationNumber();
    recreateCertificates();
}
