// The identity documents of a person registered in a registrar's transit document.
#include "editing/frames/PersonRegDocsRCI.h"

#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "core/data/KVBBatchQuery.h"
#include "editing/ports/OpenDocParam.h"

#include "EditingTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Tests the editor of a single identity document and the list that holds all documents of one
// person. The editor is driven without a database. The list tests store rows, open them as a
// query, attach the query to the list and only then set the person kind, which decides the count
// rules and can empty the rows. Questions to the user go to a recording message service, while
// failed checks are read back as reported texts.
TEST(PersonRegDocRCITest, AnEditorOfNoKnownPersonKindIsRefused)
{
    TfrmPersonRegDocRCI editor;
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Удостоверяющий документ"));
    // The lower-case "indv" is refused too, so the kind is matched with regard to case.
    for (const char* kind : {"", "MIXD", "indv"}) {
        // The exception is caught by hand because its text is compared as well; the failure line
        // is reached only if nothing was thrown.
        try {
            editor.SetRegDocTypeStr(QString::fromLatin1(kind));
            ADD_FAILURE() << kind;
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Не определен тип лица!"));
        }
    }
    editor.SetRegDocTypeStr(QStringLiteral("LEGL"));
    EXPECT_EQ(editor.RegDocTypeStr(), QStringLiteral("LEGL"));
}

class PersonRegDocsRCITest : public EditingDatabaseTest
{
protected:
    void SetUp() override
    {
        EditingDatabaseTest::SetUp();
        // Returning from the base SetUp does not end this one, so without the test the statements
        // below would still run after a skip or a fatal failure.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Schema and version must equal those of the dictionary rows inserted below.
        GetOpenDocParam().SetPBNS(QStringLiteral("SchemaType"), QStringLiteral("PARTAD_RCI"));
        GetOpenDocParam().SetPBNS(QStringLiteral("Version"), QStringLiteral("FRCI_08_02"));
        Exec(QStringLiteral("delete from partad_dicts where schema_type = 'PARTAD_RCI' and version = 'FRCI_08_02' "
                            "and partad_dict_id in ('INDV', 'LEGL')"));
        int order = 0;
        // The display order runs on across both dictionaries: PASS gets 1, then OGRN, REGN and
        // STIC get 2, 3 and 4.
        for (const auto& [dict, code] : {std::pair{"INDV", "PASS"}, std::pair{"LEGL", "OGRN"},
                                         std::pair{"LEGL", "REGN"}, std::pair{"LEGL", "STIC"}})
            Exec(QStringLiteral("insert into partad_dicts (partad_dict_id, kvb_code, partad_code, display_value, "
                                "display_order, in_use, schema_type, version, fixed_name, base_kvb_code) values "
                                "('%1', '%2', '%2', 'Документ %2', %3, 'Y', 'PARTAD_RCI', 'FRCI_08_02', 'Y', 'N')")
                     .arg(QString::fromLatin1(dict), QString::fromLatin1(code))
                     .arg(++order));
    }

    // The person's documents of the given types, opened as the page opens them.
    std::unique_ptr<TKVBBatchQuery> Documents(const QStringList& types)
    {
        // Numbering starts again at 990001 on each call, so a test that calls this twice must
        // delete the earlier rows first.
        int id = 990000;
        for (const QString& type : types)
            Exec(QStringLiteral("insert into person_reg_docs (person_reg_doc_id, person_id, person_type, doc_type, "
                                "doc_num, doc_date, org) values (%1, 990001, 'RCI', '%2', '1', date '2020-01-01', "
                                "'Орган')")
                     .arg(++id)
                     .arg(type));
        auto q = std::make_unique<TKVBBatchQuery>(db());
        q->SetLockType(ltBatchOptimistic);
        q->SetKeyFields(QStringLiteral("person_reg_doc_id"));
        q->SetSQLText(QStringLiteral("select * from person_reg_docs where person_id = 990001 order by person_reg_doc_id"));
        q->Open();
        return q;
    }

private:
    // As a member it is built before SetUp runs and destroyed after TearDown, so it spans all use
    // of the parameters set there.
    OpenDocument m_document{QStringLiteral("KVB000000000")};
};

TEST_F(PersonRegDocsRCITest, ChangingThePersonKindAsksAndNoKeepsTheDocuments)
{
    auto docs = Documents({QStringLiteral("PASS")});
    // The recorder is declared before the object that installs it, so it is destroyed later and
    // outlives its own installation.
    RecordingMessageService messages;
    ScopedMessageService installed{messages};
    TfrmPersonRegDocsRCI list;
    list.SetDataSet(docs.get());
    list.SetRegDocType(QStringLiteral("INDV"));
    EXPECT_EQ(list.MaxEntries(), 1);
    EXPECT_EQ(list.MinEntries(), 0);

    // Both calls return false, yet just one message is recorded: asking for the kind already set
    // raises no question.
    EXPECT_FALSE(list.CanChangeLeglOrIndv(QStringLiteral("INDV")));
    EXPECT_FALSE(list.CanChangeLeglOrIndv(QStringLiteral("LEGL")));
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].text, QStringLiteral("Изменение типа лица приведет к удалению всех "
                                                          "удостоверяющих документов.\r\nИзменить тип лица?"));
    EXPECT_TRUE(messages.Messages()[0].flags & MB_DEFBUTTON2) << "No is the default";
    // The question itself deletes nothing. The rows go when SetRegDocType receives another kind,
    // and that call does not ask, so the question has to come first.
    EXPECT_EQ(docs->RecordCount(), 1);

    // The same kind again keeps the rows; another kind empties the list.
    list.SetRegDocType(QStringLiteral("INDV"));
    EXPECT_EQ(docs->RecordCount(), 1);
    list.SetRegDocType(QStringLiteral("LEGL"));
    EXPECT_EQ(docs->RecordCount(), 0);
    // Zero does not forbid documents here: in the next test a LEGL list with OGRN and STIC passes.
    EXPECT_EQ(list.MaxEntries(), 0);
}

TEST_F(PersonRegDocsRCITest, TheCountRulesGiveTheirTextAndFailTheCheck)
{
    const struct
    {
        const char* kind;
        bool checkForOgrn;
        QStringList types;
        const char* error; // null: the check passes
    } cases[] = {
        {"INDV", false, {"PASS", "PASS"}, "Для физического лица допускается указание только одного удостоверяющего документа"},
        {"LEGL", true, {"OGRN", "REGN"}, "Указано одновременно два документа о присвоении ОГРН как с типом OGRN, так и REGN"},
        {"LEGL", true, {"STIC"}, "Необходимо указать документ о присвоении ОГРН с типом OGRN или REGN"},
        {"LEGL", false, {"STIC", "STIC"}, "Указано несколько документов с типом STIC"},
        {"LEGL", true, {"OGRN", "STIC"}, nullptr},
        {"INDV", false, {"PASS"}, nullptr},
    };
    // The row with two STIC documents switches the OGRN check off, so the repeated type is the
    // only thing wrong with it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.types.join(QLatin1Char(',')).toStdString());
        Exec(QStringLiteral("delete from person_reg_docs where person_id = 990001"));
        OrderSyntaxChecker().BeginChecking();
        auto docs = Documents(c.types);
        TfrmPersonRegDocsRCI list;
        list.SetDataSet(docs.get());
        // The first kind given to a new list must leave the attached rows alone, or the count
        // errors expected below could not arise.
        list.SetRegDocType(QString::fromLatin1(c.kind));
        list.SetCheckForOGRN(c.checkForOgrn);
        EXPECT_EQ(list.SyntaxCheck(), c.error == nullptr) << Reported().join(QLatin1Char('|')).toStdString();
        if (c.error) {
            // The expected text must occur exactly once, but other reports may stand beside it.
            // Cases without an error check the returned value alone.
            EXPECT_EQ(Reported().count(QString::fromUtf8(c.error) + QStringLiteral(" @-1")), 1)
                << Reported().join(QLatin1Char('|')).toStdString();
        }
    }
}

} // namespace
