// The counterparty requisites frames: the name-or-BIC rule of the check, the
// lookup of an entered counterparty code in the directory (what it fills,
// when it asks, what No restores) and the extended frame's person type and
// documents.
#include "CheckResultsSupport.h"
#include "../documents/CountersTestSupport.h"
#include "EditingTestSupport.h"

#include "core/MsgDialogs.h"
#include "core/data/KVBBatchQuery.h"
#include "directories/requisites/PersonRegDocs.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/frames/ClientRequisitions.h"

#include <QLineEdit>

namespace {

// The columns the frame uses until a page rebinds its edits. The rows of the tests are filled by
// position, so the order here, code, name, BIC, account, must match theirs.
const QStringList kBodyFields{QStringLiteral("SENDER_COD"), QStringLiteral("FULL_NAME"),
                              QStringLiteral("person_bic"), QStringLiteral("SR_ACC_C")};

const QString kOnlyOne = QStringLiteral(
    "Должно быть заполнено только одно из полей \"Полное наименование юр.лица/ФИО физ.лица\" или \"BIC\"");
const QString kAtLeastOne = QStringLiteral(
    "Должно быть заполнено хотя бы одно из полей \"Полное наименование юр.лица/ФИО физ.лица\" или \"BIC\"");
// Compared whole with the recorded message, including the carriage return between its two
// sentences.
const QString kQuestion = QStringLiteral(
    "При выборе реквизитов из справочника ранее введенные данные не сохранятся.\rПодставить данные из справочника?");

QString FieldText(TDataSet& rows, const QString& field)
{
    return rows.FieldByName(field).AsString();
}

// Two rules are tested together. A name and a BIC at once are refused whatever the setting, while
// both being empty is refused only after SetAdditionalCheck(true).
TEST(ClientRequisitionsCheckTest, NameAndBicNeverBothAndAtLeastOneOnlyWhenAsked)
{
    struct Case
    {
        const char* name;
        const char* bic;
        bool additional;
        QString error; // empty: the check passes
    };
    // The name of two spaces counts as empty: with the additional check on, it gives the same
    // error as no name at all.
    const Case cases[] = {
        {"ООО Ромашка", "", false, {}},
        {"", "DEUTDEFFXXX", false, {}},
        {"ООО Ромашка", "DEUTDEFFXXX", false, kOnlyOne},
        {"ООО Ромашка", "DEUTDEFFXXX", true, kOnlyOne},
        {"", "", false, {}},
        {"", "", true, kAtLeastOne},
        {"  ", "", true, kAtLeastOne},
        {"ООО Ромашка", "", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "|" + c.bic + (c.additional ? " additional" : ""));
        TframeClientRequisitions frame;
        frame.SetAdditionalCheck(c.additional);
        auto rows = MakeDataSet(kBodyFields, {{QStringLiteral("C1"), QString::fromUtf8(c.name),
                                               QString::fromUtf8(c.bic), QStringLiteral("ACC1")}});
        frame.show();
        frame.SetDataSet(rows.get());
        // Starts an empty list, so that index 0 and the whole list below belong to this case
        // alone.
        OrderSyntaxChecker().BeginChecking();
        const bool passed = frame.SyntaxCheck();
        EXPECT_EQ(passed, c.error.isEmpty());
        if (c.error.isEmpty()) {
            EXPECT_TRUE(ReportedTexts().isEmpty()) << ReportedTexts().join(QLatin1Char('\n')).toStdString();
            // Nothing was reported, so there is no result at index 0 to read.
            continue;
        }
        // Page -1: the embedding page gives the error its own page.
        EXPECT_EQ(ReportedTexts(), QStringList{c.error + QStringLiteral(" @-1")});
        // Both rules concern two fields, but the error points at the name edit in either case.
        EXPECT_EQ(FirstControlOf(ReportedAt(0)), frame.edFullName);
    }
    // The list outlives this test, so the errors of the last cases are dropped for whichever test
    // runs next.
    OrderSyntaxChecker().BeginChecking();
}

// The row carries two parties: S1 in the default columns, with a name and a BIC, and C1 in the
// client columns, with a name only. Reading the first would report kOnlyOne; reading the second
// passes.
TEST(ClientRequisitionsCheckTest, APageRebindingTheEditsIsCheckedOnItsOwnColumns)
{
    TframeClientRequisitions frame;
    // Only the column names are given here, with no data source; the rows come later through
    // SetDataSet, which must keep these names and not return to the defaults.
    frame.edClientCode->SetDataSource(nullptr, QStringLiteral("client_cod"));
    frame.edFullName->SetDataSource(nullptr, QStringLiteral("client_name"));
    frame.edBic->SetDataSource(nullptr, QStringLiteral("client_bic"));
    frame.edAccount->SetDataSource(nullptr, QStringLiteral("client_acc"));
    // The default columns hold a name and a BIC too; the frame must not read them.
    auto rows = MakeDataSet(kBodyFields + QStringList{QStringLiteral("client_cod"), QStringLiteral("client_name"),
                                                      QStringLiteral("client_bic"), QStringLiteral("client_acc")},
                            {{QStringLiteral("S1"), QStringLiteral("Отправитель"), QStringLiteral("SENDBIC"),
                              QString(), QStringLiteral("C1"), QStringLiteral("Клиент"), QString(), QString()}});
    frame.show();
    frame.SetDataSet(rows.get());
    // The client's name alone is enough to count as requisites, as the BIC and the account in its
    // columns are empty.
    EXPECT_TRUE(frame.HasRequisites());
    OrderSyntaxChecker().BeginChecking();
    EXPECT_TRUE(frame.SyntaxCheck()) << ReportedTexts().join(QLatin1Char('\n')).toStdString();
    OrderSyntaxChecker().BeginChecking();
}

// On the database: the lookup of entered codes in the directory of counterparties.
class ClientRequisitionsDbTest : public EditingDatabaseTest
{
protected:
    void SetUp() override
    {
        EditingDatabaseTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function. Without
        // this test the insert would run with no database ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The two rows complement each other: RG01 has a name and no BIC, the other a BIC and no
        // name. The doubled apostrophe is SQL quoting, so the stored code is O'BRIEN.
        Exec(QStringLiteral("insert into contragents (person_code, short_name, name, bic) values "
                            "('RG01', 'Регистратор', 'АО Регистратор', null), "
                            "('O''BRIEN', 'Брайен', null, 'OBRIGB2LXXX')"));
    }

    // The frame over one row being edited, with the name and BIC given and
    // the code as bound before the user's edit.
    void Bind(const QString& code, const QString& name, const QString& bic)
    {
        rows = MakeDataSet(kBodyFields, {{code, name, bic, QString()}});
        frame.show();
        frame.SetDataSet(rows.get());
        // The lookup fills only a row that is being edited, so without this call the frame would
        // stay as bound.
        rows->Edit();
    }

    QStringList MessageTexts() const
    {
        return messages.Texts();
    }

    RecordingMessageService messages;
    // Installs the recorder for the length of a test; declared after it so that it is taken down
    // first.
    ScopedMessageService installed{messages};
    TframeClientRequisitions frame;
    std::unique_ptr<TKVBClientDataSet> rows;
};

// Plays the user's path through the code edit: entering, typing, the write to the column, leaving.
// The question is asked only if the frame already holds requisites and the code is found, so an
// unknown code with a name present gives just the notice.
TEST_F(ClientRequisitionsDbTest, AnEnteredCodeFillsTheFrameAskingFirstWhenItHoldsRequisites)
{
    struct Case
    {
        const char* what;
        QString before; // the code bound before the edit
        QString name, bic;
        QString typed;
        int answer; // 0: no question expected
        // All messages of the case in order; an empty list means that the lookup said nothing.
        QStringList shown;
        QString code, nameAfter, bicAfter;
    };
    const QString rg = QStringLiteral("RG01");
    const QString rgName = QStringLiteral("АО Регистратор");
    const QString brien = QStringLiteral("O'BRIEN");
    const QString brienBic = QStringLiteral("OBRIGB2LXXX");
    const QString oldName = QStringLiteral("ООО Прежнее");
    const QString notFound =
        QStringLiteral("В справочнике \"Конктрагенты в реестрах/депозитариях\" не найдена информация по коду [NOPE]");
    // In the last case the typed code equals the bound one. NOPE is not in the directory, so a
    // lookup would have given the notice; the empty list proves that none was made.
    const Case cases[] = {
        {"an empty frame takes the row without asking", {}, {}, {}, rg, 0, {}, rg, rgName, {}},
        {"a code with an apostrophe is found as it stands", {}, {}, {}, brien, 0, {}, brien, {}, brienBic},
        {"Yes replaces what was entered", QStringLiteral("OLD"), oldName, {}, rg, IDYES, {kQuestion}, rg, rgName, {}},
        {"No brings the previous code back", QStringLiteral("OLD"), oldName, {}, rg, IDNO, {kQuestion},
         QStringLiteral("OLD"), oldName, {}},
        {"an unknown code is told and kept", {}, oldName, {}, QStringLiteral("NOPE"), 0, {notFound},
         QStringLiteral("NOPE"), oldName, {}},
        {"an unchanged code looks nothing up", QStringLiteral("NOPE"), oldName, {}, QStringLiteral("NOPE"), 0, {},
         QStringLiteral("NOPE"), oldName, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Frame, row and recorder are made per case in place of the fixture's, so neither a
        // remembered code nor a message passes from one case to the next.
        TframeClientRequisitions fresh;
        auto data = MakeDataSet(kBodyFields, {{c.before, c.name, c.bic, QString()}});
        fresh.show();
        fresh.SetDataSet(data.get());
        data->Edit();
        RecordingMessageService recorder;
        ScopedMessageService scope(recorder);
        // An answer is prepared only where a question is expected.
        if (c.answer)
            recorder.Answer(c.answer);
        // Comes before the text changes, as when the user steps into the edit. By the time of
        // CodeExit the column already holds the typed code, so the code that No brings back must
        // have been kept earlier.
        emit fresh.edClientCode->Entered();
        fresh.edClientCode->SetText(c.typed);
        // The edit writes what is typed as the user leaves it.
        data->FieldByName(QStringLiteral("SENDER_COD")).SetAsString(c.typed);
        // Leaving the edit is what starts the lookup; every expectation below is about its
        // outcome.
        emit fresh.edClientCode->CodeExit();
        QStringList shown;
        for (const auto& m : recorder.Messages())
            shown << m.text;
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(FieldText(*data, QStringLiteral("SENDER_COD")), c.code);
        // The edit is checked besides the column, because No has to restore both; otherwise the
        // screen and the row would differ.
        EXPECT_EQ(fresh.edClientCode->Text(), c.code);
        EXPECT_EQ(FieldText(*data, QStringLiteral("FULL_NAME")), c.nameAfter);
        EXPECT_EQ(FieldText(*data, QStringLiteral("person_bic")), c.bicAfter);
    }
}

TEST_F(ClientRequisitionsDbTest, AChoiceInTheDialogIsLookedUpOnlyWhileTheRowIsEdited)
{
    // An empty row, so the first choice fills the frame without a question; the check for no
    // messages at the end covers this as well.
    Bind(QString(), QString(), QString());
    frame.edClientCode->SetText(QStringLiteral("RG01"));
    // Called directly with ccAfterDialog, which stands for a code picked in the directory's
    // dialog, so no dialog has to be run.
    frame.edClientCode->OnCodeChange(frame.edClientCode, ccAfterDialog);
    EXPECT_EQ(FieldText(*rows, QStringLiteral("FULL_NAME")), QStringLiteral("АО Регистратор"));

    // A browsed row is not changed by a lookup.
    rows->Post();
    // The row has been posted and is only browsed now. NOPE is chosen because a lookup of it would
    // leave a message, so silence shows that the lookup did not take place.
    frame.edClientCode->SetText(QStringLiteral("NOPE"));
    frame.edClientCode->OnCodeChange(frame.edClientCode, ccAfterDialog);
    EXPECT_TRUE(MessageTexts().isEmpty());
    EXPECT_EQ(FieldText(*rows, QStringLiteral("FULL_NAME")), QStringLiteral("АО Регистратор"));
}

// The extended frame copies documents, which take new keys from the program's counters.
class ClientRequisitionsExDbTest : public CountersDocumentsTest
{
protected:
    void SetUp() override
    {
        CountersDocumentsTest::SetUp();
        // Same rule as in the fixture above: the counters and the insert need a base SetUp that
        // ran to its end.
        if (IsSkipped() || HasFatalFailure())
            return;
        StartCounters();
        Exec(QStringLiteral("insert into contragents (person_code, short_name, name, bic) values "
                            "('RG01', 'Регистратор', 'АО Регистратор', null)"));
    }
};

TEST_F(ClientRequisitionsExDbTest, TheExtendedFrameTakesThePersonTypeOfTheCounterpartyAndReplacesTheDocuments)
{
    // Only document 901 fits the counterparty with id 5. 902 has the same id but another person
    // type, and 903 the right type but id 6, so a copy that matched on one column alone would
    // bring too many rows.
    Exec(QStringLiteral("alter table contragents alter column f_or_p type varchar(4);"
                        "alter table contragents add column if not exists contragent_id integer;"
                        "update contragents set contragent_id = 5 where person_code = 'RG01';"
                        "insert into person_reg_docs (person_reg_doc_id, person_id, person_type, doc_type, doc_num) "
                        "values (901, 5, 'DR', 'OGRN', '1027700000001'), (902, 5, 'RCI', 'OGRN', '999'), "
                        "(903, 6, 'DR', 'OGRN', '888')"));
    const QStringList fields = kBodyFields + QStringList{QStringLiteral("pr_jur_or_ind"), QStringLiteral("ACC_TYPE")};
    struct Case
    {
        const char* kind; // f_or_p of the counterparty
        const char* before;
        const char* after;
        const char* docsKind;
    };
    const Case cases[] = {
        {"LEGL", "I", "J", "LEGL"},
        {"INDV", "J", "I", "INDV"},
        {"MIXD", "I", "I", "INDV"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Six empty values, one per column, make a new party; the J expected below can therefore
        // only come from binding the frame.
        auto body = MakeDataSet(fields, {{QString(), QString(), QString(), QString(), QString(), QString()}});
        TKVBBatchQuery docs(db());
        // No document has this person id, so the query opens with its columns but no rows and
        // serves as the order's empty set of documents.
        docs.SetSQLText(QStringLiteral("select * from person_reg_docs where person_id = -1"));
        docs.Open();
        TframeClientRequisitionsEx frame;
        frame.show();
        frame.SetDataSetEx(body.get(), &docs);
        // A new party is a legal entity.
        EXPECT_EQ(FieldText(*body, QStringLiteral("pr_jur_or_ind")), QStringLiteral("J"));
        EXPECT_EQ(frame.frmPersonRegDocs->PersonType(), QStringLiteral("O"));
        EXPECT_EQ(frame.frmPersonRegDocs->RegDocType(), QStringLiteral("LEGL"));
        // Replaces the J just set by the frame, so that each case starts from its own person type.
        body->FieldByName(QStringLiteral("pr_jur_or_ind")).SetAsString(QString::fromLatin1(c.before));

        // Written before the query below is opened, since the row handed to the frame has to carry
        // the kind of this case.
        Exec(QStringLiteral("update contragents set f_or_p = '%1' where person_code = 'RG01'").arg(QLatin1String(c.kind)));
        TKVBBatchQuery row(db());
        row.SetSQLText(QStringLiteral("select * from contragents where person_code = 'RG01'"));
        row.Open();
        // Hands the row over directly, without the code edit, so neither a lookup nor the question
        // plays a part here.
        frame.FillFromDictionaryRow(row);
        EXPECT_EQ(FieldText(*body, QStringLiteral("pr_jur_or_ind")), QString::fromLatin1(c.after));
        EXPECT_EQ(FieldText(*body, QStringLiteral("FULL_NAME")), QStringLiteral("АО Регистратор"));
        EXPECT_EQ(frame.GetClientType(), QString::fromLatin1(c.docsKind));
        EXPECT_EQ(frame.frmPersonRegDocs->RegDocType(), QString::fromLatin1(c.docsKind));
        EXPECT_TRUE(frame.HasRequisites());
        // Only the counterparty's own documents, kept as the order's.
        ASSERT_EQ(docs.RecordCount(), 1);
        docs.First();
        EXPECT_EQ(docs.FieldByName(QStringLiteral("doc_num")).AsString(), QStringLiteral("1027700000001"));
        // The source document has the type DR; the copy carries O, the same type the frame
        // reported when it was bound.
        EXPECT_EQ(docs.FieldByName(QStringLiteral("person_type")).AsString(), QStringLiteral("O"));
    }
}

} // namespace
