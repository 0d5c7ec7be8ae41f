/*
 * Builds the database rows, files and signatures that importer tests start from, and runs an
 * importer the way a receive run does. A test usually writes files into the received folder,
 * journals them as one package and passes the list to Import, which also carries out the queued
 * file moves. Other helpers register signers' certificates, build a questionnaire with its linked
 * rows, put fake importers into the registration table and check whether a document shows up in
 * the user's categories.
 */
#include "ImportTestSupport.h"

#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "documents/files/StoredFiles.h"
#include "core/startup/Login.h"
#include "crypto/CryptoManager.h"
#include "exchange/receivers/ImportJournal.h"
#include "mainwindow/doclist/DocCategoryTree.h"
#include "mainwindow/doclist/ListTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

// Signs a small sample with the key and reads the key id back from the signature check. The result
// is empty when no signature was found.
QString ImporterTest::SignerKeyId(const QString& signer)
{
    receiver.Initialize();
    const QByteArray sample("sample");
    const QString path = work.write(QStringLiteral("key-sample.xml"), sample);
    // Same base name as the sample, so the check finds the signature beside its file. Each call
    // overwrites the pair.
    work.write(QStringLiteral("key-sample.sgn"), Builder().DetachedSignature(sample, {signer}));
    TSignCheckArray checks;
    TCryptoManager::Instance().GetFileSignChecks(path, checks, false);
    return checks.empty() ? QString() : checks.front().KeyId;
}

// Builds one cert element per signer, named by its key id. A second call for the same person
// replaces the stored list instead of adding to it; the person code also serves as the name.
void ImporterTest::RegisterCertificates(const QString& personCode, const QStringList& signers)
{
    QString certs;
    for (const QString& signer : signers)
        certs += QStringLiteral("<cert><name>%1</name></cert>").arg(SignerKeyId(signer));
    ExecParamSQL(QStringLiteral("insert into tranzit_contragents (person_code, name, certificates) values (:P0, :P0, :P1) "
                                "on conflict (person_code) do update set certificates = excluded.certificates"),
                 {personCode, QStringLiteral("<certs>%1</certs>").arg(certs)}, {ftString, ftString});
}

QString ImporterTest::Received(const QString& name, const QByteArray& body)
{
    return received.write(name, body);
}

TFileList ImporterTest::Journaled(const QStringList& paths)
{
    // The run and package ids are needed first, as each file is journaled under them.
    const int importId = ImportJournal::StartImport(userId);
    TFileList files;
    files.PackageID = ImportJournal::AddPackage(importId);
    for (const QString& path : paths) {
        // The signature has to be on disk before this call; one written later is not noticed here.
        const bool signedFile = QFileInfo::exists(ExistingSignFileName(path));
        const int fileId = AddToFiles(path, QStringLiteral("IMP_DOC"), signedFile, true);
        files.Add(path);
        // Pairs the stored file's id with its id in the import journal. The file must be added to
        // the list first, since the index is that of the last entry.
        files.IDs(files.Count() - 1) = TIDs{fileId, ImportJournal::AddFile(files.PackageID, fileId)};
    }
    return files;
}

void ImporterTest::Import(TDocImporter& importer, TFileList& files)
{
    // Must come before ImportDoc, which logs to the receiver and queues its moves there.
    importer.SetDocReceiver(&receiver);
    importer.ImportDoc(files);
    // Moves wait for this call, so tests can look at the folders once Import returns. An entry in
    // the returned list fails the test.
    EXPECT_EQ(receiver.PerformQueuedFiles(), QStringList());
}

// Inserts the document, its transit record, two files, their links and the questionnaire in that
// order, because each step uses ids returned before it. The three optional texts are stored as
// null when not given, and the registration date is set only together with the number.
int ImporterTest::FatcaQuestionnaire(const QString& package, const char* docDate, const char* responseName,
                                 const char* statusAssigned, const char* regNo)
{
    const int doc = GetParamValue(QStringLiteral("insert into documents (doc_type, doc_date, doc_num, doc_status, "
                                                 "keep_status, doc_read) values ('TRANZIT', :P0, 'A-1', 'SEND', "
                                                 "'WORK', 'Y') returning doc_id"),
                                  {QDateTime::fromString(QLatin1String(docDate), Qt::ISODate)}, {ftDateTime})
                        .toInt();
    const int tranzit = GetParamValue(QStringLiteral("insert into tranzit_docs (doc_id, is_current, store_in_kvb, "
                                                     "encrypted, delivery_timed_out) values (:P0, 'Y', 'N', 'N', 'N') "
                                                     "returning tranzit_doc_id"),
                                      {doc}, {ftInteger})
                            .toInt();
    const int packageFile = AddToFiles(Received(package, "zip"), QStringLiteral("EXP_PACK"), false, false);
    const int transitFile = AddToFiles(Received(QStringLiteral("anketa.xml"), "<a/>"), QStringLiteral("TRNZT_FILE"),
                                       false, false);
    // The package is file1 and the questionnaire file2; this link is how the package name leads to
    // the questionnaire.
    ExecParamSQL(QStringLiteral("insert into file_file (file1_id, file2_id, file_file_rel_type) values (:P0, :P1, 'PED')"),
                 {packageFile, transitFile}, {ftInteger, ftInteger});
    ExecParamSQL(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) values (:P0, :P1, 'TRNZT_FILE')"),
                 {doc, transitFile}, {ftInteger, ftInteger});
    ExecParamSQL(QStringLiteral("insert into tranzit_fatca_anketa (tranzit_doc_id, fatca_response_name, "
                                "fatca_status_assigned, fatca_reg_no, fatca_reg_date) values (:P0, :P1, :P2, :P3, :P4)"),
                 {tranzit, responseName ? QVariant(QString::fromUtf8(responseName)) : QVariant(),
                  statusAssigned ? QVariant(QLatin1String(statusAssigned)) : QVariant(),
                  regNo ? QVariant(QLatin1String(regNo)) : QVariant(),
                  regNo ? QVariant(QDateTime(QDate(2026, 1, 5), QTime(10, 0))) : QVariant()},
                 {ftInteger, ftString, ftString, ftString, ftDateTime});
    // The transit id, not the document's own id.
    return tranzit;
}
// Starts from the real table and replaces only the makers of the given rows, so other rows keep
// their importers and take part in the choice. Rows count from 1: row 3 changes index 2, and 0 or
// a number past the end would index outside the table.
std::vector<TImporterRow> TableWithFakes

(const QList<int>& rows, std::function<bool(TFileList&)> accepts)
{
    std::vector<TImporterRow> table = ImporterTable();
    for (int row : rows)
        table[size_t(row - 1)].Make = [row, accepts] {
            return std::unique_ptr<TDocImporter>(std::make_unique<TFakeDocImporter>(row, accepts));
        };
    return table;
}

// Rights are kept apart for categories and for document type codes, so both tables are filled from
// their reference lists.
void ImporterTest::SeeEveryCategory()
{
    ApplySessionUser(db(), userId, QStringLiteral("tester"));
    Exec(QStringLiteral("insert into s_users_doc_categories_rights (user_id, doc_category_id) select %1, doc_category_id "
                        "from doc_categories")
             .arg(userId));
    Exec(QStringLiteral("insert into s_users_doc_rights (user_id, doc_type_code_rec_id) select %1, rec_id "
                        "from doc_type_code_reference")
             .arg(userId));
}

bool ListedInACategory(const QSqlDatabase& db, int docId, QString& why)
{
    const auto categories = ReadDocCategories(db);
    // A count of 0 tells a failing test that the user saw no categories at all, which is different
    // from categories that do not list the document.
    why = QStringLiteral("%1 categories").arg(categories.size());
    for (const TDocCategoryItem& category : categories) {
        if (category.SQL.trimmed().isEmpty())
            continue;
        QSqlQuery query(db);
        // A failing statement is noted with its category code and passed over, so it neither ends
        // the search nor goes unseen.
        if (!query.exec(ListStatement(category.SQL, QString(), QString(), true))) {
            why += QLatin1Char('\n') + category.CategoryCode + QLatin1Char(' ') + query.lastError().text();
            continue;
        }
        while (query.next())
            if (query.value(QStringLiteral("doc_id")).toInt() == docId)
                return true;
    }
    return false;
}
