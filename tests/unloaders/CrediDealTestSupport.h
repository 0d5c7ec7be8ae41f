#pragma once

#include "ReestrTestSupport.h"

#include "xml/LoadExceptions.h"
#include "xml/XSDContainer.h"
#include "xml/docs/XmlSchemaChecks.h"

// Settlement-REPO credit-deal documents on the chain's database: transit
// documents of the credit letter (311) and the deals information (321) with
// their body rows, written and read by their unloaders.
class CrediDealTest : public ReestrTest
{
public:
    // The format versions of the letter's document versions.
    static constexpr int Letter10 = 42;  // schema 9, "1.0"
    static constexpr int Letter20 = 101; // schema 15, "2.0"

protected:
    void SetUp() override
    {
        ReestrTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // the deals information's template names its unloader as the writer
        const int infoTemplate = Bound(QStringLiteral("update xml_templates set xml_template = 'doc_unloader' "
                                                      "where xml_template_name = 'DEALS_INFO' and xml_version = '1' "
                                                      "returning xml_template_id"))
                                     .toInt();
        Bound(QStringLiteral("update order_descriptors set xml_template_id = ? where order_desc_id = 321"), {infoTemplate});
    }

    // A credit letter (doc_version_id 42: format 1.0, 101: format 2.0) numbered
    // "CL-<doc id>" of 17 May 2024 from the originator; its current version in version.
    int AddLetter(int docVersionId, int& version, const QString& originator = QStringLiteral("MC0001200000"))
    {
        const int doc = AddTranzit(311, &version);
        Date(doc, QStringLiteral("CL-"), QStringLiteral("2024-05-17 00:00:00"));
        Bound(QStringLiteral("update tranzit_docs set doc_version_id = ?, originator_code = ?, recipient_code = 'NDC000000000' "
                             "where doc_id = ?"),
              {docVersionId, originator, doc});
        return doc;
    }

    // A deals information numbered "DI-<doc id>" of 17 May 2024 14:15:16; its current version in version.
    int AddDealsInfo(int& version)
    {
        const int doc = AddTranzit(321, &version);
        Date(doc, QStringLiteral("DI-"), QStringLiteral("2024-05-17 14:15:16"));
        Bound(QStringLiteral("update tranzit_docs set doc_version_id = 52 where doc_id = ?"), {doc});
        return doc;
    }

    void Date(int doc, const QString& prefix, const QString& date)
    {
        Bound(QStringLiteral("update documents set doc_num = ? || doc_id, doc_date = cast(? as timestamp) where doc_id = ?"),
              {prefix, date, doc});
    }

    // A letter's row with every column.
    void FillLetter(int version, const QString& partExec = QStringLiteral("Y"))
    {
        Bound(QStringLiteral("insert into rc_credi_letter (tranzit_doc_id, reference, type, debtor_code, account_code, "
                             "section_code, security_c, quantity, part_exec) values (?, 'MC00012170524001', 'A', "
                             "'MC0001200000', 'ACC-0042', '36000000000000017', 'RU000A0JX0J2', '1 500,5', ?)"),
              {version, partExec});
    }

    // The letter's row as one text, NULLs as "-".
    QString Letter(int version)
    {
        return Bound(QStringLiteral("select concat_ws('|', coalesce(reference, '-'), coalesce(type, '-'), "
                                    "coalesce(debtor_code, '-'), coalesce(account_code, '-'), coalesce(section_code, '-'), "
                                    "coalesce(security_c, '-'), coalesce(quantity, '-'), coalesce(part_exec, '-')) "
                                    "from rc_credi_letter where tranzit_doc_id = ?"),
                     {version})
            .toString();
    }

    // The deals information's header and its liabilities (in the order of their ids) as one text.
    QString DealsInfo(int version)
    {
        return Bound(QStringLiteral("select concat_ws(' / ', (select coalesce(participant_code, '-') from clc_di_header "
                                    "where tranzit_doc_id = :v), (select string_agg(concat_ws('|', "
                                    "coalesce(depo_acc_code, '-'), coalesce(section_code, '-'), coalesce(pay_sum::text, '-'), "
                                    "coalesce(credit_sum::text, '-')), ',' order by id) from clc_di_liability "
                                    "where tranzit_doc_id = :v))")
                         .replace(QLatin1String(":v"), QString::number(version)))
            .toString();
    }

    void AddLiability(int version, const QString& account, const QString& section, const QVariant& paySum,
                      const QVariant& creditSum)
    {
        Bound(QStringLiteral("insert into clc_di_liability (id, tranzit_doc_id, depo_acc_code, section_code, pay_sum, "
                             "credit_sum) values (?, ?, nullif(?, ''), nullif(?, ''), cast(? as numeric(38,16)), "
                             "cast(? as numeric(38,16)))"),
              {++m_nextId, version, account, section, paySum, creditSum});
    }

    // The file written by the class for the document.
    QString WriteBy(const QString& className, int doc, const QString& name)
    {
        const QString file = m_dir.file(name);
        Unloader(className)->UnloadToFile(doc, file, false);
        return file;
    }

    // The error of loading the file by the class into the version inside a
    // transaction that is rolled back afterwards, as the caller's is on an
    // error; "(no error)" when it loads.
    QString LoadError(const QString& className, const QString& file, int doc, int version)
    {
        db().transaction();
        const QString error = ErrorOf([&] { Unloader(className)->LoadFromFile(file, doc, version); });
        db().rollback();
        return error;
    }

    // Every table a credit-deal load or copy writes.
    QString Written()
    {
        return TablesDigest({"rc_credi_letter", "clc_di_header", "clc_di_liability"});
    }

    // A file of the root element with the body after the version.
    QString File(const QString& name, const QString& root, const QString& version, const QString& body)
    {
        return WriteText(name, QStringLiteral("<%1><version>%2</version>%3</%1>").arg(root, version, body));
    }
};
