/*
 * Condenses the resources and step revisions that decide what an update writes into one SHA-256,
 * and keeps it in the control table. The digest is built in a fixed order: a line of revision
 * numbers, three named resources, then whatever HashPrintForms adds. The closing steps end with
 * the one that stores it, so the stored value stands for resources that the steps before it have
 * written.
 */
#include "updatelib/ResourceDigest.h"

#include "core/startup/KestrinApi.h"
#include "updatelib/ClosingSteps.h"
#include "updatelib/DepositoryUpdateTables.h"
#include "updatelib/DocumentListAccess.h"
#include "updatelib/LockSessionKeys.h"
#include "updatelib/ProgramRelations.h"
#include "updatelib/ReceivedPackageKeys.h"
#include "updatelib/SendHandOvers.h"
#include "updatelib/UnstartedFormats.h"
#include "updatelib/SqlNames.h"
#include "updatelib/UpdateContext.h"

#include <QCryptographicHash>

namespace {

void addResource(QCryptographicHash& hash, const QString& name)
{
    hash.addData(name.toUtf8());
    // The zero byte marks where the name ends. Its length is given because a view made from the
    // literal alone would stop at the zero and add nothing.
    hash.addData(QByteArrayView("\0", 1));
    QByteArray bytes;
    try {
        bytes = LoadResourceBytes(name);
    } catch (const Exception&) {
        bytes = "missing";
    }
    // Contents go in as their own 32-byte hash, so their length cannot blur where the next entry
    // starts.
    hash.addData(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
}

QString computedDigest()
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Raising a revision, say from 4 to 5, changes this text and so the digest, even when no
    // resource differs.
    hash.addData(QStringLiteral("closing texts 1, relations %1, lock sessions %2, send hand-overs %3, package keys %4, "
                                "list access %5, depository update tables %6, unstarted formats %7\n")
                     .arg(kProgramRelationsRevision)
                     .arg(kLockSessionKeysRevision)
                     .arg(kSendHandOversRevision)
                     .arg(kReceivedPackageKeysRevision)
                     .arg(kDocumentListAccessRevision)
                     .arg(kDepositoryUpdateTablesRevision)
                     .arg(kUnstartedFormatsRevision)
                     .toUtf8());
    for (const char* name : {"catalogs/SQL_STATEMENT", "catalogs/XML_TEMPLATES", "closing/EARLIER_TEXTS"})
        addResource(hash, QString::fromLatin1(name));
    HashPrintForms(hash);
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace

QString ProgramResourceDigest()
{
    // The library's own resources stay as they are for the life of the process.
    if (PrintFormReaderInstalled())
        return computedDigest();
    static const QString digest = computedDigest();
    return digest;
}

void StoreProgramResourceDigest()
{
    const QString digest = SqlLiteral(ProgramResourceDigest());
    const QString name = SqlLiteral(QStringLiteral(KESTRIN_RESOURCE_DIGEST_VARIABLE));
    const QString description = SqlLiteral(QStringLiteral("Отпечаток ресурсов ПО 'Талв', записанных в базу данных"));
    // The numbered places let both statements take the same argument order, though the update uses
    // the name last.
    ExecuteInsertOrUpdate(
        QStringLiteral("insert into control (systemid, varname, VarValue, Description) values ('SYS', %1, %2, %3)")
            .arg(name, digest, description),
        QStringLiteral("update control set VarValue = %2, Description = %3 where systemid = 'SYS' and varname = %1")
            .arg(name, digest, description));
}

const std::vector<TClosingStep>& ClosingStepsStoringDigest()
{
    static const std::vector<TClosingStep> steps = [] {
        std::vector<TClosingStep> s = DefaultClosingSteps();
        // Must stay last: stored earlier, the digest would vouch for resources a broken-off run
        // never wrote.
        s.push_back(&StoreProgramResourceDigest);
        return s;
    }();
    return steps;
}
