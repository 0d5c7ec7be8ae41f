// The REESTR08 list against the registrars' schemas the chain loads: what each
// version's unloader writes conforms to its own version's schema and to no
// other, a list with every kind of block conforms too, and a broken file is
// refused naming what is wrong.
#include "Reestr08Support.h"

#include "xml/LoadExceptions.h"
#include "xml/XSDContainer.h"
#include "xml/docs/XmlSchemaChecks.h"

#include <QRegularExpression>

namespace {

// Files written by the unloaders, and altered copies of them, are put before a schema chosen by
// its key, and Verdict turns the answer into text that a test can compare. WrittenFile produces
// the file, AsUtf8 makes it editable, and CheckChanges applies one change at a time, writes the
// result and asks Verdict again. The pairs of version and key drive the tests over all versions,
// so a wrong key would show up as a refusal of a version's own file.
struct TVersionKey
{
    const char* version;
    int key;
};

// The schema key of each version's document.
const TVersionKey kVersions[] = {
    {"2.0", 6}, {"FRD_07_01", 7}, {"FRD_11_01", 12}, {"FCDR_2012_01", 16}, {"FCDR_12_02", 17}, {"FCDR_13_01", 18},
};

// The helpers work through files in m_dir, because the check takes a file name and not text.
class Reestr08Schema : public Reestr08Test
{
protected:
    // "(valid)", or why the schema of the key refuses the file.
    static QString Verdict(const QString& file, int key)
    {
        // A refusal by the schema arrives as an exception and becomes a plain answer here.
        // Exceptions of other types pass through and fail the test, so they are not mistaken for a
        // verdict.
        try {
            CheckXMLFileAgainstXSD(file, GetXSDContainer().Get(key, true));
            return QStringLiteral("(valid)");
        } catch (const EValidateErorr& e) {
            return e.Reason;
        }
    }

    QString WrittenFile(int docId, const QString& version, const QString& name)
    {
        const QString fileName = m_dir.filePath(name);
        // The unloader is a temporary that lives until the end of this statement, long enough to
        // finish the file before its name is returned.
        UnloaderOf(version)->UnloadToFile(docId, fileName, false);
        return fileName;
    }

    // The written file as UTF-8 text, for a case to change.
    static QString AsUtf8(const QString& fileName)
    {
        QFile file(fileName);
        // A non-fatal check, since the fatal kind cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QString text = AnsiToUnicode(file.readAll());
        // The altered text is saved as UTF-8, so the declaration has to change with it; otherwise
        // the parser would read the Cyrillic text in the wrong encoding.
        text.replace(QStringLiteral("encoding=\"Windows-1251\""), QStringLiteral("encoding=\"UTF-8\""));
        return text;
    }

    // One altered copy of a written file and the expected answer. The pattern is a regular
    // expression, so "\\1" in the replacement puts back what its first group caught.
    struct TChange
    {
        const char* name;
        QString from; // a pattern; empty: the file as written
        QString to;
        const char* element; // named by the refusal; empty: valid
    };

    // Changes do not add up: each starts from the written text again, so a refusal has a single
    // cause. A failed fatal check leaves this method but not the calling test, which goes on with
    // its next list of changes.
    void CheckChanges(const QString& written, int key, const std::vector<TChange>& changes)
    {
        int n = 0;
        for (const TChange& c : changes) {
            SCOPED_TRACE(c.name);
            QString text = written;
            if (!c.from.isEmpty()) {
                const QRegularExpression pattern(c.from);
                // A pattern that matches nothing would leave the file valid or hide a case that
                // tests nothing, so it is treated as a failure. The dot does not match a line
                // break, hence a pattern with ".*?" needs its tags on one line.
                ASSERT_TRUE(text.contains(pattern)) << text.toStdString();
                // Replaces every match, not just the first; removing the shareholder codes, for
                // instance, strikes each shareholder in the file.
                text.replace(pattern, c.to);
            }
            // The number starts from 1 in each call, so a later list of changes overwrites the
            // files of an earlier one.
            const QString fileName = m_dir.filePath(QStringLiteral("changed%1.xml").arg(++n));
            QFile file(fileName);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(text.toUtf8());
            // Closed before the check, which opens the file by its name and must find the complete
            // text on disk.
            file.close();
            const QString reason = Verdict(fileName, key);
            // The refusal has to name the expected element; any other reason fails the case even
            // though the file was refused.
            if (*c.element)
                EXPECT_TRUE(reason.contains(QLatin1String(c.element))) << reason.toStdString();
            else
                EXPECT_EQ(reason, QStringLiteral("(valid)"));
        }
    }
};

// Six versions with two documents give 12 files, and each file meets six schemas: its own has to
// accept it and the other five have to refuse it. A schema that accepted anything would therefore
// fail here.
TEST_F(Reestr08Schema, EachVersionsListConformsToItsOwnVersionsSchemaAndToNoOther)
{
    const TReestrDoc units = MakeReestrDoc(true);
    const TReestrDoc shares = MakeReestrDoc(false);
    int n = 0;
    for (const TVersionKey& v : kVersions)
        for (const int doc : {units.doc, shares.doc}) {
            SCOPED_TRACE(v.version);
            const QString file = WrittenFile(doc, QLatin1String(v.version), QStringLiteral("list%1.xml").arg(++n));
            EXPECT_EQ(Verdict(file, v.key), QStringLiteral("(valid)")) << AsUtf8(file).toStdString();
            for (const TVersionKey& other : kVersions)
                if (other.key != v.key) {
                    EXPECT_NE(Verdict(file, other.key), QStringLiteral("(valid)")) << "schema " << other.key;
                }
        }
}

// The owner list with every block the file has: the shareholders' codes,
// documents, phones, bank details, a fractional balance and a pledge.
TEST_F(Reestr08Schema, AListWithEveryKindOfBlockConforms)
{
    const TList list = MakeList();
    const TReestrDoc holder = NewReestrDoc();
    // The body row hangs on the transit record, not on the document, so the record is moved to the
    // document that owns the full list. The unloader then finds header and list under one document
    // id.
    Exec(QStringLiteral("update tranzit_docs set doc_id = %1 where tranzit_doc_id = %2").arg(list.doc).arg(holder.transit));
    Insert(QStringLiteral("pg_register_of_shareholders"),
           {{"tranzit_doc_id", holder.transit}, {"issuer_code", "ISS-1"}, {"issuer_name", "АО \"Эмитент\""},
            {"record_date", Day(2024, 1, 15)}, {"information_indicator", "ADDB"}});
    int n = 0;
    for (const TVersionKey& v : kVersions) {
        SCOPED_TRACE(v.version);
        const QString file = WrittenFile(list.doc, QLatin1String(v.version), QStringLiteral("full%1.xml").arg(++n));
        const QString text = AsUtf8(file);
        // Without this check and the next one, a file that lacked the pledge or the phones would
        // conform as well and prove nothing about those blocks.
        ASSERT_TRUE(text.contains(QStringLiteral("<block_type_code>COLI</block_type_code>"))) << text.toStdString();
        ASSERT_TRUE(text.contains(QStringLiteral("<phone_num>"))) << text.toStdString();
        EXPECT_EQ(Verdict(file, v.key), QStringLiteral("(valid)")) << text.toStdString();
    }
}

// Three layouts are tried, FRD_07_01, 2.0 and FCDR_13_01. Each list opens with the file as
// written, which shows that the refusals below it come from the change.
TEST_F(Reestr08Schema, TheSchemaRefusesABrokenListNamingWhatIsWrong)
{
    const TReestrDoc d = MakeReestrDoc();
    const QString later = AsUtf8(WrittenFile(d.doc, QStringLiteral("FRD_07_01"), QStringLiteral("later.xml")));
    // Limits are tried from both sides where the pair matters: a postal name of 120 characters
    // passes and one of 121 does not. The element named is not always the one changed: removing
    // tax_exempt_indicator is reported at tax_category. A missing version is looked for as "(
    // version )", so a mere mention of the word is not enough.
    CheckChanges(later, 7, {
        {"as written", "", "", ""},
        {"another version", "<version>FRD_07_01</version>", "<version>FRD_11_01</version>", "version"},
        {"no version", "<version>FRD_07_01</version>", "", "( version )"},
        {"a plain information indicator", "<information_indicator><information_type_code>ADDB</information_type_code>",
         "<information_indicator>ADDB", "information_indicator"},
        {"a document link", "<register_list>", "<doc_link><out_doc_num>L</out_doc_num></doc_link><register_list>",
         "doc_link"},
        {"a register list of a known category", "<register_list>",
         "<register_list><register_list_category>REP</register_list_category>", ""},
        {"a register list of another category", "<register_list>",
         "<register_list><register_list_category>NEW</register_list_category>", "register_list_category"},
        {"a shareholder without its code", "<shareholder><shareholder_id>.*?</shareholder_id>", "<shareholder>",
         "shareholder_id"},
        {"a 121-character postal name", "<name>Почтовое имя</name>",
         QStringLiteral("<name>%1</name>").arg(QString(121, QLatin1Char('P'))), "name"},
        {"a 120-character postal name", "<name>Почтовое имя</name>",
         QStringLiteral("<name>%1</name>").arg(QString(120, QLatin1Char('P'))), ""},
        {"a 13-character INN", "<inn>7700000001</inn>", "<inn>7700000001234</inn>", "inn"},
        {"a tax category without its exemption", "<tax_exempt_indicator>Yes</tax_exempt_indicator>", "",
         "tax_category"},
        {"an exemption neither Yes nor No", "<tax_exempt_indicator>Yes</tax_exempt_indicator>",
         "<tax_exempt_indicator>Y</tax_exempt_indicator>", "tax_exempt_indicator"},
        {"a balance in a wrapper", "<security_balance>(.*?)</security_balance>",
         "<security_balances><security_balance>\\1</security_balance></security_balances>", "security_balances"},
        {"a balance without its registration number", "<state_reg_num>1-01-00001-A</state_reg_num>", "",
         "state_reg_num"},
        {"a balance without its total", "<total>.*?</total>", "", "total"},
        {"a total that is no number", "<units>10</units>", "<units>ten</units>", "units"},
        {"a record date of another form", "<record_date>2024-01-15</record_date>",
         "<record_date>15.01.2024</record_date>", "record_date"},
        {"a 14-character OGRN", "<ogrn>1027700000099</ogrn>", "<ogrn>10277000000991</ogrn>", "ogrn"},
        {"a holder neither entity nor individual", "<individual_or_entity>LEGL</individual_or_entity>",
         "<individual_or_entity>FIRM</individual_or_entity>", "individual_or_entity"},
        {"an element of no block", "<authorization_info>", "<comment>x</comment><authorization_info>", "comment"},
    });

    const QString first = AsUtf8(WrittenFile(d.doc, QStringLiteral("2.0"), QStringLiteral("first.xml")));
    // Version 2.0 turns some rules round: a balance needs its wrapper, and one wrapper holds a
    // single balance, while FRD_07_01 refuses the wrapper. The information indicator is plain text
    // here and refused with a type code inside.
    CheckChanges(first, 6, {
        {"as written", "", "", ""},
        {"a balance without its wrapper", "<security_balances>(.*?)</security_balances>", "\\1", "security_balance"},
        {"two balances in one wrapper", "<security_balances><security_balance>(.*?)</security_balance>",
         "<security_balances><security_balance>\\1</security_balance><security_balance>\\1</security_balance>",
         "security_balance"},
        {"an information type code", "<information_indicator>ADDB</information_indicator>",
         "<information_indicator><information_type_code>ADDB</information_type_code></information_indicator>",
         "information_indicator"},
        {"a 255-character linked number", "<out_doc_num>L-O</out_doc_num>",
         QStringLiteral("<out_doc_num>%1</out_doc_num>").arg(QString(255, QLatin1Char('L'))), "out_doc_num"},
        {"a trailing add_info", "</register_list>", "</register_list><add_info>ab</add_info>", "add_info"},
    });

    const QString last = AsUtf8(WrittenFile(d.doc, QStringLiteral("FCDR_13_01"), QStringLiteral("last.xml")));
    // The trailing add_info may contain markup but has to follow the lists. In the last case
    // "\\2\\1" swaps the two captured parts, and the refusal names register_list, which then comes
    // too late.
    CheckChanges(last, 18, {
        {"as written", "", "", ""},
        {"a third issuer", "<account_dtls>", "<issuer><name>x</name></issuer><account_dtls>", "issuer"},
        {"an issuer code of another scheme", "<issuer>FCSM</issuer>", "<issuer>NDC</issuer>", "issuer"},
        {"markup in the trailing add_info", "<add_info>ab</add_info>", "<add_info><p>a</p>b</add_info>", ""},
        {"an add_info before the lists", "(<register_list>.*</register_list>)(<add_info>ab</add_info>)", "\\2\\1",
         "register_list"},
    });
}

} // namespace
