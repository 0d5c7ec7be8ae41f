#pragma once

#include "../xmldocs/XmlDocsTestSupport.h"

#include "core/Clock.h"
#include "core/text/CodePages.h"

#include <QFile>

#include <initializer_list>
#include <utility>

// The chain's database with the program's counters and loader, the
// participant's own code and the clock standing at a working day's morning.
class CrediDealDatabaseTest : public CountersXmlDocsTest
{
protected:
    static constexpr const char* kOwn = "OWN000000001";

    void SetUp() override
    {
        CountersXmlDocsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), QLatin1String(kOwn));
        // The newest formats of the transfers, as a new database takes them at its first login.
        Exec(QStringLiteral("update order_descriptors set isactive = case when order_desc_id in (277, 278, 279, 280) "
                            "then 'Y' else 'N' end where order_type_id in ('16', '16/1', '16/2', '16/3')"));
    }

    // The text as the Windows-1251 file it declares itself to be.
    QString WriteAnsi(const QString& name, const QString& text)
    {
        QFile file(m_dir.file(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(UnicodeToAnsi(text));
        return file.fileName();
    }

    // An information letter on settlement REPO whose HTML file carries the
    // META values ("NAME", "CONTENT" ...); its document id.
    int AddLetter(std::initializer_list<std::pair<const char*, const char*>> metas)
    {
        QString html = QStringLiteral("<html><head>");
        for (const auto& [name, content] : metas)
            html += QStringLiteral("<META NAME=\"%1\" CONTENT=\"%2\">").arg(QString::fromUtf8(name), QString::fromUtf8(content));
        html += QStringLiteral("</head><body>Письмо</body></html>");
        const int doc = AddDocument(QStringLiteral("INFOREPO"), QStringLiteral("RECEIVED"));
        const int file = AddFile(QStringLiteral("HTML"), UnicodeToAnsi(html));
        Bound(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) values (?, ?, 'DOC_BINARY')"),
              {doc, file});
        return doc;
    }
    // A received credit form of the number and day, its current INTR_STATUS the text; its document id.
    int AddCrediForm(const QString& number, const QDate& day, const QString& status)
    {
        int version = 0;
        const int doc = AddTranzit(Scalar(QStringLiteral("select min(order_desc_id) from order_descriptors "
                                                         "where order_type_id = '2204'"))
                                       .toInt(),
                                   &version);
        Bound(QStringLiteral("update documents set doc_num = ?, doc_date = ? where doc_id = ?"),
              {number, QDateTime(day, QTime(0, 0)), doc});
        Bound(QStringLiteral("insert into rc_credi_form (tranzit_doc_id) values (?)"), {version});
        if (!status.isEmpty())
            Bound(QStringLiteral("insert into docs_info (doc_id, info_type, info_date, info_text, last_info) "
                                 "values (?, 'INTR_STATUS', now(), ?, 'Y')"),
                  {doc, status});
        return doc;
    }
    // The document's latest information of the type; "-" when it has none.
    QString LatestInfo(int doc, const char* type)
    {
        return Column(QStringLiteral("select coalesce(max(info_text), '-') from docs_info where doc_id = %1 "
                                     "and info_type = '%2' and last_info = 'Y'")
                          .arg(doc)
                          .arg(QLatin1String(type)));
    }

    // A wednesday morning.
    ManualClock clock{QDateTime(QDate(2026, 12, 16), QTime(9, 0))};
    ScopedClock scopedClock{clock};
};
