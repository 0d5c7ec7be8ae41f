#pragma once

#include "documents/files/StoredFiles.h"

#include "DocManagerTestSupport.h"
#include "fakes/FakeDesktopOpener.h"
#include "fakes/FakeDocImportServices.h"
#include "fakes/FakeDocViewHost.h"
#include "fakes/FakeFileDialogs.h"
#include "fakes/FakeFileReceiver.h"
#include "fakes/FakeRegistrarDocErrors.h"
#include "fakes/FakeReportViews.h"
#include "fakes/FakeWordProcessor.h"
#include "fakes/FakeWorkingDays.h"
#include "fakes/FakeXmlDocLoading.h"
#include "fakes/FakeXmlPreviews.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

#include <zip.h>

#include <utility>

// One entry of a test archive: its name as stored and its content.
using ZipEntry = std::pair<QString, QByteArray>;

// The document manager with recording stand-ins for the windows, viewers and
// services that show, load and save documents, and helpers that store the
// test's files and report archives.
class DocViewingTest : public DocManagerTest
{
protected:
    void SetUp() override
    {
        DocManagerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The program's temporary folder exists from its start.
        QDir().mkpath(m_dir.file(QStringLiteral("work")));
    }

    // A zip archive of the entries in their order, names as given (even hostile ones).
    QString WriteZip(const QString& name, const QList<ZipEntry>& entries)
    {
        const QString path = m_dir.file(name);
        int code = 0;
        zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        EXPECT_NE(zip, nullptr);
        for (const ZipEntry& entry : entries) {
            char* copy = static_cast<char*>(malloc(entry.second.size() + 1));
            memcpy(copy, entry.second.constData(), entry.second.size());
            zip_source_t* source = zip_source_buffer(zip, copy, entry.second.size(), 1);
            zip_file_add(zip, entry.first.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        }
        EXPECT_EQ(zip_close(zip), 0);
        return path;
    }

    // A file of the test's folder with the content; its path.
    QString WriteFile(const QString& name, const QByteArray& content)
    {
        const QString path = m_dir.file(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    QByteArray ReadFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Stores the file and links it to the document by the relation; its file_id.
    int LinkFile(int docId, const QString& relation, const QString& path, const QString& fileType,
                 bool packed = false)
    {
        const int fileId = AddToFiles(path, fileType, false, packed);
        Exec(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) values (%1, %2, '%3')")
                 .arg(docId)
                 .arg(fileId)
                 .arg(relation));
        return fileId;
    }

    // A received report of the output form whose archive holds the entries.
    int AddReport(const QString& outForm, const QList<ZipEntry>& entries, const QString& status = QStringLiteral("RCVD"))
    {
        const int docId = AddDocument(QStringLiteral("REPORT"), status);
        Exec(QStringLiteral("insert into reports (doc_id, out_form) values (%1, '%2')").arg(docId).arg(outForm));
        LinkFile(docId, QStringLiteral("REPORT"), WriteZip(QStringLiteral("report%1.zip").arg(docId), entries),
                 QStringLiteral("REPORT"));
        return docId;
    }

    // An active print form of the descriptor: the template and its stylesheet.
    void AddPrintForm(int descriptor, const QByteArray& report, const QByteArray& style = QByteArray())
    {
        const int id = Scalar(QStringLiteral("select coalesce(max(print_form_id), 0) + 1 from rpt_templates")).toInt();
        QSqlQuery q(db());
        q.prepare(QStringLiteral("insert into rpt_templates (print_form_id, rpt_template, css_template, archived) "
                                 "values (?, ?, ?, 'N')"));
        q.addBindValue(id);
        q.addBindValue(report);
        q.addBindValue(style);
        ASSERT_TRUE(q.exec());
        Exec(QStringLiteral("insert into rpt_rel_od (order_desc_id, print_form_id, isactive) values (%1, %2, 'Y')")
                 .arg(descriptor)
                 .arg(id));
    }

    // The descriptor of the type (made with its order code when the database has none); its id.
    int Descriptor(const QString& type, const QString& kind)
    {
        const QVariant found =
            Scalar(QStringLiteral("select min(order_desc_id) from order_descriptors where order_type_id = '%1'").arg(type));
        if (!found.isNull())
            return found.toInt();
        Exec(QStringLiteral("insert into order_codes (order_type_id, order_name, period, doc_type) select '%1', "
                            "'Тест %1', 0, '%2' where not exists (select 1 from order_codes where order_type_id = '%1')")
                 .arg(type, kind));
        return Scalar(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, body_table, isactive) "
                                     "select coalesce(max(order_desc_id), 0) + 1, '%1', 'order_test', 'Y' from "
                                     "order_descriptors returning order_desc_id")
                          .arg(type))
            .toInt();
    }

    // A transit document of the type in its current version.
    int AddTranzit(const QString& type, const QString& status = QStringLiteral("RCVD"))
    {
        const int docId = AddDocument(QStringLiteral("TRANZIT"), status);
        Exec(QStringLiteral("insert into tranzit_docs (doc_id, is_current, store_in_kvb, encrypted, delivery_timed_out, "
                            "order_desc_id) values (%1, 'Y', 'N', 'N', 'N', %2)")
                 .arg(docId)
                 .arg(Descriptor(type, QStringLiteral("TRANZIT"))));
        return docId;
    }

    // The folders below the folder.
    QStringList Folders(const QString& folder)
    {
        return QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }

    FakeReportViews reportViews;
    FakeXmlPreviews previews;
    FakeXmlDocLoading loading;
    FakeDocImportServices importers;
    FakeFileReceiver receiver;
    FakeRegistrarDocErrors checkResults;
    FakeWorkingDays workingDays;
    FakeFileDialogs dialogs;
    FakeDocViewHost viewHost;
    FakeWordProcessor word;
    FakeDesktopOpener desktop;
};
