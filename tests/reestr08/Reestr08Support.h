/*
 * Fills the database with the rows of one document, then has the unloader registered for a version
 * write them to a file, whose text comes back for comparison. SetUp builds the registry that
 * UnloaderOf searches and WrittenReestr depends on. The ids gathered in TReestrDoc tie the steps
 * together: tests pass the document id to the writer and the row ids to their own updates.
 * ReestrFile goes the other way, turning given text into a file that an unloader can be asked to
 * recognise.
 */
#pragma once

// REESTR08 transit documents made by the tests: a body row, an account
// holder of type "D" with a registration document and an owner list of two
// added shareholders (one with a zero balance beside a real one) and one
// removed shareholder; files of the six versions written from it and read
// back.
#include "../ownerlistfiles/OwnerListFileSupport.h"

#include "core/text/CodePages.h"
#include "ownerlists/files/Reestr08Unloaders.h"
#include "unloaders/UnloaderCollection.h"
#include "unloaders/UnloaderTable.h"

#include <QFile>

#include <memory>

class Reestr08Test : public OwnerListFileTest
{
protected:
    // Keys of the inserted rows. A field left at 0 means that row was not made: NewReestrDoc sets
    // just doc and transit, MakeReestrDoc sets all six.
    struct TReestrDoc
    {
        int doc = 0;
        int transit = 0;
        int list = 0;
        int legal = 0;
        int individual = 0;
        int removed = 0;
    };

    void SetUp() override
    {
        OwnerListFileTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so it has to
        // be checked here before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The hooks are filled before Apply, because the registry is built from the table that
        // Apply returns.
        FillReestr08Hooks(m_hooks);
        m_registry = std::make_unique<TUnloaderCollection>(m_hooks.Apply(UnloaderRegistrationTable()));
    }

    // An empty REESTR08 document with its current transit version and body row.
    TReestrDoc NewReestrDoc(const QString& number = QStringLiteral("R-8"))
    {
        TReestrDoc d;
        d.doc = AddDocument(QStringLiteral("TRANZIT"), QStringLiteral("EDIT"), QStringLiteral("WORK"), number);
        // The new key comes back through "returning"; the body, the holder and the rests refer to
        // this id, not to doc_id.
        d.transit = Scalar(QStringLiteral("insert into tranzit_docs (doc_id, is_current, store_in_kvb, encrypted, "
                                          "delivery_timed_out) values (%1, 'Y', 'N', 'N', 'N') returning tranzit_doc_id")
                               .arg(d.doc))
                        .toInt();
        return d;
    }

    // The document with its body, holder and list; fund units unless shares.
    TReestrDoc MakeReestrDoc(bool fundUnits = true)
    {
        // The number is always the default R-8, so two documents made in one test differ by their
        // ids, not by number.
        TReestrDoc d = NewReestrDoc();
        // For shares both fund columns get an empty QVariant rather than an empty string; the
        // FCDR_13_01 test relies on this to see the second issuer left out.
        Insert(QStringLiteral("pg_register_of_shareholders"),
               {{"tranzit_doc_id", d.transit}, {"issuer_code", "ISS-1"}, {"issuer_name", "АО \"Эмитент\""},
                {"ogrn_code", "1027700000011"}, {"pif_reg_num", fundUnits ? QVariant("PIF-7") : QVariant()},
                {"pif_name", fundUnits ? QVariant("ПИФ Первый") : QVariant()}, {"corporate_action_code", "DVCA"},
                {"record_date", Day(2024, 1, 15)}, {"message_function", "NEWM"}, {"information_indicator", "ADDB"},
                {"out_doc_num", "O-1"}, {"in_doc_num", "I-1"}, {"linked_out_doc_num", "L-O"},
                {"linked_in_doc_num", "L-I"}});
        // The id is taken before the insert because the registration document below must name the
        // same person, with the same person_type "D".
        const int holder = Id("pg_person_dtl_info", "person_dtl_id");
        Insert(QStringLiteral("pg_person_dtl_info"),
               {{"person_dtl_id", holder}, {"tranzit_doc_id", d.transit}, {"person_type", "D"},
                {"account_number", "ACC-D"}, {"account_type", "NO"}, {"person_name", "Депозитарий"},
                {"ogrn", "1027700000099"}, {"country", "RU"}, {"postal_index", "101000"}, {"address", "Москва"},
                {"firm_or_person", "LEGL"}});
        Insert(QStringLiteral("person_reg_docs"),
               {{"person_reg_doc_id", Id("person_reg_docs", "person_reg_doc_id")}, {"person_id", holder},
                {"person_type", "D"}, {"doc_type", "SVID"}, {"doc_type_name", "Свидетельство"}, {"doc_num", "77-1"},
                {"doc_ser", "A"}, {"doc_date", Day(2002, 3, 4)}, {"org", "ИФНС 1"}});
        // The list hangs on doc_id, whereas the body and the holder hang on tranzit_doc_id.
        d.list = Id("ol_register_list", "ol_register_id");
        Insert(QStringLiteral("ol_register_list"),
               {{"ol_register_id", d.list}, {"doc_id", d.doc}, {"register_list_category", "ADD"}});
        // This shareholder has a tax status but no exemption flag, which makes it the negative
        // case for the tax category.
        d.legal = Id("ol_shareholders", "ol_shareholder_id");
        Insert(QStringLiteral("ol_shareholders"),
               {{"ol_shareholder_id", d.legal}, {"ol_register_id", d.list}, {"shareholder_category", "ADD"},
                {"shareholder_code", "SH-L"}, {"sh_scheme_name", "NDC"}, {"account_code", "A-L"},
                {"account_type", "01"}, {"sh_dtl_code", "SH-L"}, {"name", "ООО Ромашка"}, {"inn", "7700000001"},
                {"post_name", "Почтовое имя"}, {"post_country", "RU"}, {"tax_status_code", "01"},
                {"pay_name", "Получатель"}, {"authorization_info", "Доверенность"}, {"add_info", "a"}});
        AddSecurity(d.legal, "10", "1-01-00001-A", "ESVU", "", "RU0000000001");
        // The zero balance has a registration number used by no other balance here, so a test can
        // search the text for 1-01-00002-A to prove it was dropped.
        AddSecurity(d.legal, "0", "1-01-00002-A", "ESVU", "", "");
        // Has both tax codes. Its empty add_info sits between "a" and "b", so the joined text is
        // "ab".
        d.individual = Id("ol_shareholders", "ol_shareholder_id");
        Insert(QStringLiteral("ol_shareholders"),
               {{"ol_shareholder_id", d.individual}, {"ol_register_id", d.list}, {"shareholder_category", "ADD"},
                {"shareholder_code", "SH-I"}, {"sh_dtl_code", "SH-I"}, {"name", "Иванов И.И."},
                {"birthday", Day(1980, 6, 30)}, {"nationality", "RU"}, {"tax_status_code", "02"},
                {"tax_exempt_indicator", "Y"}, {"add_info", ""}});
        AddSecurity(d.individual, "5.5", "1-01-00001-A", "ESVU", "", "RU0000000001");
        // A removed shareholder gets no balance, but its add_info still counts in the joined text.
        d.removed = Id("ol_shareholders", "ol_shareholder_id");
        Insert(QStringLiteral("ol_shareholders"),
               {{"ol_shareholder_id", d.removed}, {"ol_register_id", d.list}, {"shareholder_category", "DEL"},
                {"shareholder_code", "SH-D"}, {"sh_scheme_name", "NDC"}, {"add_info", "b"}});
        return d;
    }

    // Adds one balance to the shareholder and returns its key. The quantity is passed as text, so
    // "5.5" and "0" are given as written; currency and nominal are the same for all balances.
    int AddSecurity(int holder, const char* total, const char* regNum, const char* classification,
                    const char* category, const char* isin)
    {
        const int balance = Id("ol_sec_balances", "ol_sec_balance_id");
        Insert(QStringLiteral("ol_sec_balances"),
               {{"ol_sec_balance_id", balance}, {"ol_shareholder_id", holder}, {"security_classification", classification},
                {"security_category", category}, {"state_reg_num", regNum}, {"ISIN_identifier", isin},
                {"nominal_curency", "RUB"}, {"nominal_value", "1.5"}, {"total_quantity", total}});
        return balance;
    }

    // A rest of the transit document.
    void AddTransitRest(int transit, const char* regNum, const char* secClass, const char* secCat, const char* isin,
                        const QVariant& regDate = QVariant())
    {
        // Keyed by the transit id, unlike AddSecurity, which takes a shareholder. The quantity is
        // fixed at "0", and without a regDate the date column gets an empty QVariant.
        Insert(QStringLiteral("ol_order62_rest"),
               {{"ol_order62_rest_id", Id("ol_order62_rest", "ol_order62_rest_id")}, {"tranzit_doc_id", transit},
                {"security_code", ""}, {"state_regi", regNum}, {"sec_class", secClass}, {"sec_cat", secCat},
                {"isin_code", isin}, {"reg_date", regDate}, {"rest", "0"}});
    }

    // The registry's unloader of the version.
    std::unique_ptr<TCustomDocUnloader> UnloaderOf(const QString& version)
    {
        std::unique_ptr<TCustomDocUnloader> unloader;
        // An EXPECT, since gtest's ASSERT macros need a function returning void.
        EXPECT_TRUE(m_registry->FindByTypeVersion(QStringLiteral("REGISTER_OF_SHAREHOLDERS"), version, 335, unloader))
            << version.toStdString();
        return unloader;
    }

    // The document's file of the version as written, blanks between tags gone.
    QString WrittenReestr(int docId, const QString& version)
    {
        // The same name serves each call, so the text is read back here before another version can
        // be written over it.
        const QString fileName = m_dir.filePath(QStringLiteral("reestr08.xml"));
        UnloaderOf(version)->UnloadToFile(docId, fileName, false);
        QFile file(fileName);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return Compact(AnsiToUnicode(file.readAll()));
    }

    // A file of that text in Windows-1251; its name.
    QString ReestrFile(const QString& text, const QString& name = QStringLiteral("in.xml"))
    {
        // Opening with WriteOnly truncates, so a second call with the default name replaces the
        // first file; give names when two must exist together. The XML declaration is added here
        // and must not be in the text.
        const QString fileName = m_dir.filePath(name);
        QFile file(fileName);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(UnicodeToAnsi(QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>") + text));
        // The local QFile closes on return, which flushes the text before the caller opens the
        // file.
        return fileName;
    }

    // Declared before the registry, so it is destroyed after it.
    TUnloaderHooks m_hooks;
    // Stays null when SetUp returns early.
    std::unique_ptr<TUnloaderCollection> m_registry;
};
