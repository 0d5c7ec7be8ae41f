#pragma once

#include "../xmldocs/XmlDocsTestSupport.h"

#include "ErrorOf.h"
#include "core/data/DBLib.h"
#include "core/settings/ParamStores.h"
#include "documents/codes/ZeltUtils.h"
#include "unloaders/CustomDocUnloader.h"
#include "unloaders/DocumentUnloader.h"
#include "unloaders/UnloaderTable.h"
#include "xml/docs/DocToXML.h"
#include "xml/docs/OrderLoader.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

// Registrar documents on the chain's database: transit documents of the
// registrar descriptors with their body and detail rows, written by the
// program's writer and loaded by its loader (no schema check at loading, and
// no statement of the descriptors' own in the way of the unloaders).
class ReestrTest : public CountersXmlDocsTest
{
protected:
    void SetUp() override
    {
        CountersXmlDocsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OPERMODE"), QStringLiteral("USER"));
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("VALIDATE_AT_LOADING"), QStringLiteral("NO"));
        Bound(QStringLiteral("delete from sql_descriptors where order_desc_id in (126, 127, 139, 140) and sql_type = 'XML'"));
        Bound(QStringLiteral("update order_descriptors set body_table = case when order_desc_id in (126, 139) "
                             "then 'pg_InstToDeliver' else 'pg_ReqForStatement' end "
                             "where order_desc_id in (126, 127, 139, 140) and coalesce(body_table, '') = ''"));
    }

    // A transit document of the descriptor at the format version of the
    // document version (0: none, the template's version); its current
    // version's id in version.
    int AddRegistrarDoc(int orderDescId, int docVersionId, int& version)
    {
        const int doc = AddTranzit(orderDescId, &version);
        Bound(QStringLiteral("update documents set doc_num = 'R-' || doc_id, doc_date = timestamp '2024-05-17 00:00:00' "
                             "where doc_id = ?"),
              {doc});
        if (docVersionId)
            Bound(QStringLiteral("update tranzit_docs set doc_version_id = ? where tranzit_doc_id = ?"),
                  {docVersionId, version});
        return doc;
    }

    // A person of the transit version; its person_dtl_id.
    int AddPerson(int version, const QString& type, const QString& firmOrPerson, const QString& name,
                  const QString& adId = QString(), const QString& adIssuer = QString())
    {
        const int id = ++m_nextId;
        Bound(QStringLiteral("insert into pg_person_dtl_info (person_dtl_id, tranzit_doc_id, person_type, firm_or_person, "
                             "person_name, short_name, account_number, account_type, ad_id, ad_issuer, ogrn, country, "
                             "postal_index, address) values (?, ?, ?, nullif(?, ''), ?, ?, ?, '01', nullif(?, ''), "
                             "nullif(?, ''), '1027700000001', 'RU', '101000', 'Москва, ул. Тверская, д. 1')"),
              {id, version, type, firmOrPerson, name, name.left(10).trimmed(), QStringLiteral("AC-") + type, adId, adIssuer});
        return id;
    }

    // A registration (or identity) document of the person.
    void AddRegDoc(int personId, const QString& type, const QString& docType, const QString& num,
                   const QString& narrative = QStringLiteral("Свидетельство"))
    {
        Bound(QStringLiteral("insert into person_reg_docs (person_reg_doc_id, person_id, person_type, doc_type, doc_num, "
                             "doc_ser, doc_date, org, doc_place, doc_type_name) values (?, ?, ?, ?, ?, 'AB', "
                             "date '2001-02-03', 'ИФНС № 46', 'Москва', ?)"),
              {++m_nextId, personId, type, docType, num, narrative});
    }

    // The body of an instruction to deliver with its holder "S" (an entity
    // with two registration documents), counterparty "R" (an individual), a
    // based-on document and two owners.
    void FillInstruction(int version)
    {
        Bound(QStringLiteral("insert into pg_InstToDeliver (tranzit_doc_id, issuer_code, issuer_name, security_type, "
                             "issue_category, sec_type_name, nominal_value, nom_currency_code, state_reg_num, "
                             "state_reg_date, isin_code, issue_code, quantity_bcd, fraction_numerator, "
                             "fraction_denominator, transaction_type, code_base_transactions, block_indicator, "
                             "deal_amount, deal_currency_code, common_id, add_info) values (?, 'ISS-7', "
                             "'ПАО \"Эмитент\" & Co', 'SHS', 'ORD', 'Акция обыкновенная', 1000.5, 'RUB', "
                             "'1-01-00001-A', date '2003-04-05', 'RU0009029540', 'I-1', '1 500,5', '1', '3', 'DELI', "
                             "'SALE', 'No', 2500000.25, 'RUB', 'C-77', 'Примечание')"),
              {version});
        const int holder = AddPerson(version, QStringLiteral("S"), QStringLiteral("LEGL"), QStringLiteral("ООО «Продавец»"),
                                     QStringLiteral("ID-S"), QStringLiteral("FCSM"));
        AddRegDoc(holder, QStringLiteral("S"), QStringLiteral("OGRN"), QStringLiteral("1027700000001"));
        AddRegDoc(holder, QStringLiteral("S"), QStringLiteral("INN"), QStringLiteral("7700000001"));
        const int counterparty = AddPerson(version, QStringLiteral("R"), QStringLiteral("INDV"), QStringLiteral("Иванов И. И."));
        AddRegDoc(counterparty, QStringLiteral("R"), QStringLiteral("PASS"), QStringLiteral("123456"), QStringLiteral("Паспорт"));
        Bound(QStringLiteral("insert into pg_based_info (based_info_id, tranzit_doc_id, contract_code, narrative, doc_num, "
                             "doc_date) values (?, ?, 'SALE', 'Договор купли-продажи', 'D-1', date '2024-01-15')"),
              {++m_nextId, version});
        Bound(QStringLiteral("insert into pg_owners (tranzit_doc_id, id, owner) values (?, ?, 'Владелец 1'), "
                             "(?, ?, 'Владелец 2')"),
              {version, ++m_nextId, version, ++m_nextId});
    }

    // The body of a request for a statement of the statement type with its
    // holder "D", and for "CONF" the confirmed instruction and counterparty "C".
    void FillRequest(int version, const QString& repForm)
    {
        Bound(QStringLiteral("insert into pg_ReqForStatement (tranzit_doc_id, issuer_code, issuer_name, rep_form, "
                             "balance_date, start_date, end_date, security_type, isin_code, quantity_bcd, "
                             "instr_to_deliver_id, in_doc_num, accept_date, in_reg_date, deal_amount, "
                             "deal_currency_code, add_info) values (?, 'ISS-7', 'ПАО Эмитент', ?, date '2024-04-30', "
                             "date '2024-04-01', date '2024-04-30', 'SHS', 'RU0009029540', '250', 'OUT-1', 'IN-1', "
                             "date '2024-03-10', date '2024-03-11', 1200, 'RUB', '<p>Текст <b>важный</b></p>')"),
              {version, repForm});
        const int holder = AddPerson(version, QStringLiteral("D"), QStringLiteral("LEGL"), QStringLiteral("АО «Д'Артаньян и К°»"));
        AddRegDoc(holder, QStringLiteral("D"), QStringLiteral("OGRN"), QStringLiteral("1027700000002"));
        if (repForm == QLatin1String("CONF"))
            AddPerson(version, QStringLiteral("C"), QStringLiteral("INDV"), QStringLiteral("Петров П. П."));
    }

    // The document written by the program's writer into the file; the file's path.
    QString Write(int doc, const QString& name)
    {
        const QString file = m_dir.file(name);
        DocToXMLFile(doc, file, false, QStringLiteral("XML"));
        return file;
    }

    // The file loaded as a new document by the program's loader; its id.
    int Load(const QString& file) { return LoadDocFromXMLFile(file, false, TDocStatus::dsUnknown, QString()); }

    // A file of the text (Windows-1251, as the exchange files are).
    QString WriteText(const QString& name, const QString& body)
    {
        return m_dir.write(name, QByteArray("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>")
                                     + UnicodeToAnsi(body));
    }

    int CurrentVersion(int doc)
    {
        return Bound(QStringLiteral("select tranzit_doc_id from tranzit_docs where doc_id = ? and is_current = 'Y'"), {doc})
            .toInt();
    }

    // The unloader of the class from the program's registry.
    static std::unique_ptr<TCustomDocUnloader> Unloader(const QString& className)
    {
        for (const TUnloaderRegistration& row : UnloaderRegistrationTable())
            if (row.ClassName == className && row.Factory)
                return row.Factory(row);
        ADD_FAILURE() << "no class " << className.toStdString();
        return nullptr;
    }

    // The rows of a transit version's detail tables, as one text.
    QString Details(int version)
    {
        return Bound(QStringLiteral("select (select count(*) from pg_person_dtl_info where tranzit_doc_id = ?) || ' persons, ' "
                                    "|| (select count(*) from person_reg_docs d join pg_person_dtl_info p "
                                    "on p.person_dtl_id = d.person_id where p.tranzit_doc_id = ?) || ' documents, ' "
                                    "|| (select count(*) from pg_based_info where tranzit_doc_id = ?) || ' based, ' "
                                    "|| (select count(*) from pg_owners where tranzit_doc_id = ?) || ' owners'"),
                     {version, version, version, version})
            .toString();
    }

    // Ids of the test's own rows, far above those the counters give.
    int m_nextId = 900000;

    // Every table a registrar document's load writes, as one text.
    QString Written()
    {
        return TablesDigest({"documents", "tranzit_docs", "files", "tranzit_files_dtl", "pg_insttodeliver",
                             "pg_reqforstatement", "pg_person_dtl_info", "person_reg_docs", "pg_based_info",
                             "pg_owners"});
    }
};
