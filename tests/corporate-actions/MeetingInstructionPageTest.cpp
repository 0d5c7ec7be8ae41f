// The meeting instruction pages on a copy of the chain's database with a
// fixture bulletin and an owner list: the newest bulletin of the meeting
// answered, the instruction editor bringing the owner's balance and rights
// holders and the bulletin's questions, an instruction deleted with all it
// holds and a cancel putting it back, the save writing the rows of every
// instruction whatever an editor filtered, a page without instructions
// refused with its list's text, and a read-only page changing nothing.
#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "pages/corporate-actions/meetings/ISOInstructionEditors.h"
#include "pages/corporate-actions/meetings/ISOInstructionFrames.h"
#include "pages/corporate-actions/meetings/ISOAddressFrame.h"
#include "pages/corporate-actions/meetings/ISORightsHolderForm.h"
#include "pages/corporate-actions/meetings/ISORightsHoldersFrame.h"
#include "editing/checks/CheckCollection.h"
#include "pages/corporate-actions/meetings/MeetingInstructionPage.h"
#include "pages/corporate-actions/meetings/MeetingInstructionPages.h"

#include "core/MsgDialogs.h"
#include "core/Exceptions.h"
#include "xml/XSDContainer.h"
#include "xml/docs/DocToXML.h"
#include "unloaders/ISOSourceXML.h"
#include "xml/XMLDocHelper.h"
#include "xml/docs/XmlSchemaChecks.h"
#include "xml/preview/Html2Pdf.h"
#include "xml/preview/PreviewEntries.h"

#include "MeetingBulletinFixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolButton>
#include <QTimer>

#include <functional>

namespace {

// Cuts the suffix that starts at " @", so a test can look for the bare wording; tests that care
// about the suffix use Reported() directly.
QStringList Texts_MeetingInstructionPageTest(const QStringList& reported)
{
    QStringList texts;
    for (const QString& text : reported)
        texts << text.section(QStringLiteral(" @"), 0, 0);
    return texts;
}

// Moves the dataset's own cursor and leaves it at the end, so a caller must position it again
// before reading a field. Only rows that pass the current filter are seen, which is why callers
// switch the filter off first.
QStringList Column_MeetingInstructionPageTest(TDataSet& rows, const char* field)
{
    QStringList values;
    for (rows.First(); !rows.Eof(); rows.Next())
        values << rows.FieldByName(QLatin1String(field)).AsString();
    return values;
}

// The instruction list of the document as texts, without the keys: each
// instruction, its holders, their address lines and its votes under the
// instruction's identifier; an empty text and NULL read the same.
QString InstructionRowsSql(int doc)
{
    // The keys are left out because a copy of the document gets new ones; rows are tied to their
    // instruction by its identifier instead. The letters I, H, A and V mark the kind of row, and
    // sorting makes two documents comparable whatever order they were stored in. concat_ws skips
    // NULLs, so without coalesce an empty column would shift the ones after it.
    return QStringLiteral(
               "select coalesce(string_agg(x, '|' order by x), '') from ("
               "select concat_ws(',', 'I', i.instruction_ident, coalesce(i.execution_confirm, ''), "
               "coalesce(i.account_ident, ''), coalesce(i.owner_ident, ''), coalesce(i.org_issuer, ''), "
               "coalesce(i.security_count::text, ''), coalesce(i.storage_code, ''), coalesce(i.storage_info, ''), "
               "coalesce(i.storage_bic, ''), coalesce(i.proxy, ''), coalesce(i.issuer_label, ''), "
               "coalesce(i.vote_option::text, '')) x from iso_instructions i where i.doc_id = %1 "
               "union all select concat_ws(',', 'H', i.instruction_ident, coalesce(h.holder_bic, ''), "
               "coalesce(h.holder_ident, ''), coalesce(h.org_issuer, ''), coalesce(h.holder_name, ''), "
               "coalesce(h.post_code, ''), coalesce(h.country, '')) from iso_rights_holder h join iso_instructions i "
               "on i.instructions_id = h.instructions_id where h.doc_id = %1 "
               "union all select concat_ws(',', 'A', i.instruction_ident, coalesce(h.holder_name, ''), a.address) "
               "from iso_address a join iso_rights_holder h on h.rights_holder_id = a.rights_holder_id join "
               "iso_instructions i on i.instructions_id = h.instructions_id where a.doc_id = %1 "
               "union all select concat_ws(',', 'V', i.instruction_ident, d.issuer_label, coalesce(d.for_count::text, "
               "''), coalesce(d.against_count::text, ''), coalesce(d.abstain_count::text, '')) from "
               "iso_voting_details d join iso_instructions i on i.instructions_id = d.instructions_id "
               "where d.doc_id = %1) t")
        .arg(doc);
}

QString PdfText_MeetingInstructionPageTest(const QString& pdf)
{
    QProcess tool;
    // The "-" sends the text to standard output. If the tool cannot be started the result is
    // empty, and the callers' searches for expected words fail.
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    tool.waitForFinished(60000);
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// The file checked against the current set's schema: "(valid)" or the reason.
QString CurrentSetVerdict(const QString& file)
{
    // The check speaks by throwing: no exception means that the file is valid, and the message of
    // an Exception becomes the verdict. A test can thus print the reason or search it for the
    // refused element.
    try {
        CheckXMLFileAgainstXSD(file, GetXSDContainer().Get(24, true));
        return QStringLiteral("(valid)");
    } catch (const Exception& e) {
        return e.message();
    }
}

// SetUp stores one voting instruction order, two bulletins of its meeting and an owner list with
// two owners, one with codes and one without. A test opens the page on them with Open and adds
// instructions with AddInstruction, which works the modal editor through InEditor.
class MeetingInstructionPageTest : public MeetingInstructionTest
{
protected:
    void SetUp() override
    {
        MeetingInstructionTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        docId = AddEditOrder(163, QStringLiteral("CA041-7"));
        // The identifier starts as OLD, so a test can tell whether opening the page replaced it.
        // The values are bound and not pasted in, as the meeting's name contains an apostrophe.
        Bound(QStringLiteral("insert into iso_voting_instructions (doc_id, iso_notify_type, notify_ident, action_ident, "
                             "action_type, instructing_party, isin) values (?, 'CA041', 'OLD', ?, 'GMET', 'MS0000000041', ?)"),
              {docId, kMeeting, kMeetingIsin});
        // Stored before the fixture bulletin and with a question "9" found nowhere else; a page
        // that answered this one would show other questions.
        const int older = AddBulletin(kMeeting);
        AddQuestion(older, QStringLiteral("9"));
        bulletin = AddFixtureBulletin(kMeeting);
        const int list = AddOwnerList(kMeeting);
        // Two codes for one owner give two rights holders, while the owner below has none and
        // gives a single holder known by name and address. Both hold 150 of the meeting's
        // security.
        coded = AddOwner(list, QStringLiteral("ACC-CODED"), QStringLiteral("01"), QStringLiteral("Владелец с кодами"),
                         QStringLiteral("Москва"), QStringLiteral("150"));
        AddOwnerCode(coded, QStringLiteral("LEI-A"), QStringLiteral("LEI"));
        AddOwnerCode(coded, QStringLiteral("LEI-B"), QStringLiteral("LEI"));
        AddOwner(list, QStringLiteral("ACC-NAMED"), QStringLiteral("01"), kLongName, QString(150, QLatin1Char('a')),
                 QStringLiteral("150"));
    }

    std::unique_ptr<TfrmMeetingInstructionPage> Open(const QString& uid = QStringLiteral("CA041_1"),
                                                     bool readOnly = false)
    {
        // All values are in the store before the page sees it. On an editable page the number and
        // time become the order's notify_ident and notify_date; on a read-only one the stored
        // identifier stays.
        params.SetPBNI(QStringLiteral("DocID"), docId);
        params.SetPBNB(QStringLiteral("ReadOnly"), readOnly);
        params.SetPBNS(QStringLiteral("DocNum"), QStringLiteral("CA041-7"));
        params.SetPBNS(QStringLiteral("DocDateTime"), QStringLiteral("01.12.2026 10:00:00"));
        auto page = std::make_unique<TfrmMeetingInstructionPage>(MeetingInstructionDescription(uid));
        page->DocParamStore = &params;
        page->PageIndex = 1;
        page->OpenBodyOrder(docId);
        page->SetChecks();
        page->OnPageEnter();
        return page;
    }

    // Runs the script on the instruction editor the list opens, then presses OK.
    void InEditor(const std::function<void(TISOInstructionEditor&)>& script)
    {
        // The editor is modal, so the click that opens it does not return until it is closed. The
        // script is therefore queued first and runs inside the editor's own event loop, which
        // means InEditor has to be called before bt_AddClick. The script is copied, but what it
        // captures by reference must live until that click returns.
        QTimer::singleShot(0, [this, script] {
            auto* editor = dynamic_cast<TISOInstructionEditor*>(QApplication::activeModalWidget());
            // A failed assertion here leaves only this lambda and not the test.
            ASSERT_NE(editor, nullptr);
            script(*editor);
            editor->btOk->click();
            // An editor its check kept open is closed as cancelled.
            if (editor->isVisible()) {
                // The answer is set before the editor is rejected, in case closing it asks a
                // question. Without the reject, an editor that refused OK would keep its event
                // loop running and the test would never end.
                messages.Answer(IDNO);
                editor->reject();
            }
        });
    }

    // An instruction added on the owner's account, with its votes typed in the list's dataset.
    void AddInstruction(TfrmMeetingInstructionPage& page, const QString& ident, const QString& account)
    {
        // The captured ident, account and page stay valid, because the editor is opened by the
        // click below, before this method returns.
        InEditor([&](TISOInstructionEditor& editor) {
            TypeIntoEdit(editor.InstructionIdentEdit, ident);
            TypeIntoEdit(editor.AccountIdentCodeEdit, account);
            // CUST needs no storage BIC, while NCSD and ICSD require one; none is typed here, so
            // those would leave the editor's check with an error.
            editor.StorageCodeComboBox->setCurrentText(QStringLiteral("CUST"));
            TKVBBatchQuery& votes = *page.VotingDetailsQuery();
            for (votes.First(); !votes.Eof(); votes.Next()) {
                votes.Edit();
                const QString label = votes.FieldByName(QStringLiteral("issuer_label")).AsString();
                // "2" admits another security only; "3" with the factor 2 takes its votes on the candidate "3.1".
                const QString votesFor = label == QLatin1String("1")     ? QStringLiteral("150")
                                         : label == QLatin1String("3.1") ? QStringLiteral("300")
                                                                         : QString();
                // The owner's 150 votes go to question "1" as they are, and 150 times the factor 2
                // makes the 300 for "3.1". Questions "2" and "3" stay empty.
                votes.FieldByName(QStringLiteral("for_count")).SetAsString(votesFor);
                votes.Post();
            }
        });
        page.ListFrame->bt_AddClick();
    }

    int Count(const QString& table) const
    {
        // Counts rows in the table, so it sees only what has been saved and not what the page
        // still holds in its datasets.
        return Scalar(QStringLiteral("select count(*) from %1 where doc_id = %2").arg(table).arg(docId)).toInt();
    }

    // The apostrophe is deliberate input for every place that puts the identifier into SQL, into a
    // message or into print: a statement that pasted it in unquoted would break.
    const QString kMeeting = QStringLiteral("MEET'41");
    const QString kLongName = QStringLiteral("Акционерное общество «Очень длинное наименование владельца»");
    int docId = 0;
    int bulletin = 0;
    int coded = 0;
    TParamStore params;
    RecordingMessageService messages;
    ScopedMessageService messageScope{messages};
};

} // namespace

TEST_F(MeetingInstructionPageTest, TheNewestBulletinOfTheMeetingIsAnsweredAndTheMessageFollowsTheDocument)
{
    auto page = Open();
    EXPECT_EQ(page->BulletinDocId(), bulletin);
    // The stored OLD has given way to the document's number on opening.
    EXPECT_EQ(page->tblOrder().FieldByName(QStringLiteral("notify_ident")).AsString(), QStringLiteral("CA041-7"));
    EXPECT_EQ(page->tblOrder().FieldByName(QStringLiteral("notify_date")).AsDateTime(),
              QDateTime(QDate(2026, 12, 1), QTime(10, 0)));
    EXPECT_EQ(page->ListFrame->ActionIdent, kMeeting);
    EXPECT_EQ(page->ListFrame->SecurityISIN, kMeetingIsin);

    // The instructing party is one of the participant's own accounts or its entrustors'.
    Exec(QStringLiteral("insert into persons (person_code, short_name, is_entrustor) values ('MTGOWN', 'Участник', 'N'), "
                        "('MTGTRUST', 'Доверитель', 'Y'), ('MTGOTHER', 'Чужой', 'N');"
                        "insert into accounts (account_code, person_code, account_type) values ('MS0000000041', 'MTGOWN', "
                        "'01'), ('MS0000000042', 'MTGTRUST', '01'), ('MS0000000043', 'MTGOTHER', '01');"
                        "update control set varvalue = 'MTGOWN' where systemid = 'SYS' and varname = 'OWN_CODE'"));
    // The persons, the accounts and the own code were stored after the page had been opened, so
    // the bulletin search is run again before the party's lookup is tried.
    page->FindBulletin();
    // The first account belongs to the person set as OWN_CODE, the second to one marked as an
    // entrustor, the third to a person who is neither and is therefore not found.
    for (const auto& [account, found] : {std::pair{"MS0000000041", true}, std::pair{"MS0000000042", true},
                                         std::pair{"MS0000000043", false}}) {
        TypeIntoEdit(page->InstructingPartyCodeEdit, QLatin1String(account));
        EXPECT_EQ(page->InstructingPartyCodeEdit->Found(), found) << account;
    }

    TypeIntoEdit(page->Control(QStringLiteral("ActionIdentEdit")), QStringLiteral("UNKNOWN"));
    // An unknown meeting gives -1 and not the bulletin found before, and the securities offered go
    // with it: the ISIN accepted for the old meeting is no longer found.
    EXPECT_EQ(page->BulletinDocId(), -1);
    TypeIntoEdit(page->IsinCodeEdit, kMeetingIsin);
    EXPECT_FALSE(page->IsinCodeEdit->Found()) << "no bulletin, no security";
}

TEST_F(MeetingInstructionPageTest, TheChosenIsinBringsItsDescriptionAndTheSameOneChosenAgainChangesNothing)
{
    Exec(QStringLiteral("insert into securities (security_c, short_name, isin_code, state_regi, dc, isactive) values "
                        "('MTGSEC', 'Акция собрания', '%1', '1-01-00001-A', 'KVB', 'Y')")
             .arg(kMeetingIsin));
    // Emptied before the page opens, so that typing the ISIN is a real change and has to bring the
    // description.
    Exec(QStringLiteral("update iso_voting_instructions set isin = null where doc_id = %1").arg(docId));
    auto page = Open();
    TypeIntoEdit(page->IsinCodeEdit, kMeetingIsin);
    ASSERT_TRUE(page->IsinCodeEdit->Found());
    // The parts are joined by "#": the security's code, RU, the registration number and the short
    // name.
    EXPECT_EQ(page->tblOrder().FieldByName(QStringLiteral("security_desc")).AsString(),
              QStringLiteral("MTGSEC#RU#1-01-00001-A#Акция собрания"));
    EXPECT_EQ(page->ListFrame->SecurityISIN, kMeetingIsin);
    // Saving clears the modified state, so a change seen after the second typing could come only
    // from that typing.
    page->UpdateEdit();
    ASSERT_FALSE(page->IsModified());
    TypeIntoEdit(page->IsinCodeEdit, kMeetingIsin);
    EXPECT_FALSE(page->IsModified()) << "the same security leaves an unchanged description alone";
}

// Follows two instructions through their whole life: added by the editor, checked, saved, one
// deleted, and the deletion cancelled. The counts build on each other, so a step put in between
// changes the numbers below it.
TEST_F(MeetingInstructionPageTest, AnInstructionTakesTheOwnersBalanceHoldersAndTheBulletinsQuestions)
{
    auto page = Open();
    AddInstruction(*page, QStringLiteral("INSTR-1"), QStringLiteral("ACC-CODED"));
    TKVBBatchQuery& instructions = *page->InstructionsQuery();
    // If the editor's check refuses OK, no instruction is kept; the recorded messages are printed
    // to show why.
    ASSERT_EQ(instructions.RecordCount(), 1) << messages.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(instructions.FieldByName(QStringLiteral("security_count")).AsString(), QStringLiteral("150"));
    EXPECT_EQ(instructions.FieldByName(QStringLiteral("execution_confirm")).AsString(), QStringLiteral("N"));
    TKVBBatchQuery& holders = *page->RightsHolderQuery();
    // The holders and votes may still be filtered to what the editor last showed, so the filter is
    // taken off before rows are read or counted.
    holders.SetFiltered(false);
    EXPECT_EQ(Column_MeetingInstructionPageTest(holders, "holder_ident"), (QStringList{"LEI-A", "LEI-B"}));
    TKVBBatchQuery& votes = *page->VotingDetailsQuery();
    votes.SetFiltered(false);
    // The bulletin stores its questions as "3.1", "1", "3", "2"; the votes come in label order.
    EXPECT_EQ(Column_MeetingInstructionPageTest(votes, "issuer_label"), (QStringList{"1", "2", "3", "3.1"}));

    // The owner without codes: one holder with the whole name and the address in lines of 70.
    AddInstruction(*page, QStringLiteral("INSTR-2"), QStringLiteral("ACC-NAMED"));
    holders.SetFiltered(false);
    // Two holders from the codes of the first owner and one from the second.
    ASSERT_EQ(holders.RecordCount(), 3) << messages.Texts().join(QLatin1Char('\n')).toStdString();
    // The holder just added is the last row.
    holders.Last();
    EXPECT_EQ(holders.FieldByName(QStringLiteral("holder_name")).AsString(), kLongName);
    EXPECT_EQ(holders.FieldByName(QStringLiteral("country")).AsString(), QStringLiteral("RU"));
    TKVBBatchQuery& lines = *page->AddressQuery();
    lines.SetFiltered(false);
    QList<int> lengths;
    for (const QString& line : Column_MeetingInstructionPageTest(lines, "address"))
        lengths << int(line.size());
    // The address is 150 letters long and is cut into 70, 70 and 10.
    EXPECT_EQ(lengths, (QList<int>{70, 70, 10}));

    // The page's check walks every instruction through its editor: the owner with one holder is
    // reported, each instruction's unanswered question "2" is a warning, the votes pass.
    OrderSyntaxChecker().BeginChecking();
    // The check is made on the rows as they stand in the datasets; nothing has been saved yet.
    page->SyntaxCheck(docId);
    const QStringList reported = Reported();
    EXPECT_TRUE(reported.contains(QStringLiteral("Должно быть указано не менее 2 держателей прав @1")))
        << reported.join(QLatin1Char('|')).toStdString();
    // Question "2" has no votes in either instruction, so the warning comes once for each.
    EXPECT_EQ(reported.count(QStringLiteral("Инструкция содержит вопросы, по которым не указано ни одного голоса @1")), 2)
        << reported.join(QLatin1Char('|')).toStdString();
    // Any other text about votes would mean that the 150 and 300 typed in were not accepted as
    // matching the balance and the factor.
    for (const QString& text : reported)
        EXPECT_FALSE(text.contains(QStringLiteral("голос")) && !text.startsWith(QStringLiteral("Инструкция содержит")))
            << text.toStdString();

    // Saved with an editor's filter left on: the rows of every instruction are written.
    votes.SetFilter(QStringLiteral("instructions_id = -1"));
    // No row has the key -1, so this filter hides every vote; a save that went by it would write
    // none of the eight.
    votes.SetFiltered(true);
    page->UpdateEdit();
    // Two instructions hold 2 + 1 holders and 2 times 4 votes. All three address lines belong to
    // the owner without codes, as a holder given by a code gets none.
    EXPECT_EQ(Count(QStringLiteral("iso_instructions")), 2);
    EXPECT_EQ(Count(QStringLiteral("iso_rights_holder")), 3);
    EXPECT_EQ(Count(QStringLiteral("iso_address")), 3);
    EXPECT_EQ(Count(QStringLiteral("iso_voting_details")), 8);

    // Deleting the first instruction takes its holders and votes; the cancel puts them back.
    for (instructions.First(); instructions.FieldByName(QStringLiteral("instruction_ident")).AsString() != "INSTR-1";
         instructions.Next()) {
    }
    // The deletion asks for confirmation, so the answer has to be there before the click.
    messages.Answer(IDYES);
    page->ListFrame->bt_DelClick();
    holders.SetFiltered(false);
    votes.SetFiltered(false);
    // INSTR-1 takes its two holders of three and its four votes of eight with it.
    EXPECT_EQ(instructions.RecordCount(), 1);
    EXPECT_EQ(holders.RecordCount(), 1);
    EXPECT_EQ(votes.RecordCount(), 4);
    // Puts back the state of the last save, 2, 3 and 8 rows; without the UpdateEdit above there
    // would be no saved instructions to return to.
    page->CancelEdit();
    holders.SetFiltered(false);
    votes.SetFiltered(false);
    EXPECT_EQ(instructions.RecordCount(), 2);
    EXPECT_EQ(holders.RecordCount(), 3);
    EXPECT_EQ(votes.RecordCount(), 8);
}

TEST_F(MeetingInstructionPageTest, APageWithoutInstructionsIsRefusedWithItsListsText)
{
    // The same order is opened as three kinds of page; the uid decides which list it shows and so
    // which text is reported when that list is empty.
    const struct
    {
        const char* uid;
        const char* text;
    } cases[] = {{"CA041_1", "Необходимо указать инструкции"},
                 {"CA042_2", "Необходимо указать не голосовавших владельцев"},
                 {"CA043_1", "Необходимо указать нераскрывшихся владельцев"}};
    for (const auto& c : cases) {
        auto page = Open(QLatin1String(c.uid));
        OrderSyntaxChecker().BeginChecking();
        page->SyntaxCheck(docId);
        EXPECT_TRUE(Texts_MeetingInstructionPageTest(Reported()).contains(QString::fromUtf8(c.text)))
            << c.uid << ": " << Reported().join(QLatin1Char('|')).toStdString();
        // An empty list is an error and not a warning.
        EXPECT_EQ(OrderSyntaxChecker().CheckResult(), etError) << c.uid;
    }
}

TEST_F(MeetingInstructionPageTest, AReadOnlyPageOpensItsListsReadOnlyAndChangesNothingOnEntry)
{
    auto page = Open(QStringLiteral("CA042_1"), true);
    // An editable page would have put the document's number here.
    EXPECT_EQ(page->tblOrder().FieldByName(QStringLiteral("notify_ident")).AsString(), QStringLiteral("OLD"));
    EXPECT_EQ(page->InstructionsQuery()->LockType(), ltReadOnly);
    EXPECT_EQ(page->RightsHolderQuery()->LockType(), ltReadOnly);
    // Code that takes the votes from a page has to expect a null pointer for lists of this kind.
    EXPECT_EQ(page->VotingDetailsQuery(), nullptr) << "the not-voted list keeps no votes";
    EXPECT_FALSE(page->IsModified());
}

// Everything is tried inside one open editor, and the results are carried out in local variables,
// because the editor and the holder form are gone when the expectations run.
TEST_F(MeetingInstructionPageTest, TheEditorsRequireTheStorageBicTheVotesAndANamedHoldersAddress)
{
    auto page = Open();
    QStringList reported;
    bool storageBicFor[3] = {};
    // Starts as true, the failing value, so a script that never ran cannot pass; the first two BIC
    // flags start as false for the same reason.
    bool sixthLine = true;
    // A meeting with an owner list but without a bulletin: the instruction gets no votes.
    AddOwner(AddOwnerList(QStringLiteral("NO BULLETIN")), QStringLiteral("ACC-NAMED"), QStringLiteral("01"), kLongName,
             QStringLiteral("Москва"), QStringLiteral("150"));
    // The list frame takes the owners and the questions by this identifier, so changing it here
    // leads the editor to the meeting that has owners but no questions.
    page->ListFrame->ActionIdent = QStringLiteral("NO BULLETIN");
    InEditor([&](TISOInstructionEditor& editor) {
        // Asks the editor's own set of checks, since the requirement is added and dropped as the
        // storage code changes.
        const auto bicRequired = [&editor] {
            return editor.Checks().CheckIsDefine(QStringLiteral("storage_bic"), ctRequired);
        };
        editor.StorageCodeComboBox->setCurrentText(QStringLiteral("NCSD"));
        storageBicFor[0] = bicRequired();
        editor.StorageCodeComboBox->setCurrentText(QStringLiteral("ICSD"));
        storageBicFor[1] = bicRequired();
        editor.StorageCodeComboBox->setCurrentText(QStringLiteral("CUST"));
        storageBicFor[2] = bicRequired();
        TypeIntoEdit(editor.InstructionIdentEdit, QStringLiteral("INSTR-9"));
        // Brings the owner of the second list, who has no codes, so a holder with a name and an
        // address line is there for the form below.
        TypeIntoEdit(editor.AccountIdentCodeEdit, QStringLiteral("ACC-NAMED"));

        // The named holder's address: five lines at most, and one at least.
        TKVBBatchQuery& holders = *page->RightsHolderQuery();
        TKVBBatchQuery& lines = *page->AddressQuery();
        holders.First();
        // The form is never shown; it is given the page's datasets and its check is called
        // directly.
        TISORightsHolderForm holder;
        // The owners' directory with their LEI codes and the countries read on the schema.
        for (TCodeEdit* lookup : {static_cast<TCodeEdit*>(holder.HolderIdentCodeEdit),
                                  static_cast<TCodeEdit*>(holder.CountryCodeEdit)}) {
            // Runs each lookup's statement against the real tables, so a misspelled column or
            // table shows up here and not when a user opens the lookup.
            QSqlQuery query(db());
            EXPECT_TRUE(query.exec(lookup->SQLText())) << query.lastError().text().toStdString();
        }
        holder.AddressDataset = &lines;
        holder.SetDataSet(&holders);
        lines.First();
        // Removes the line that came with the owner, so that the first check finds a named holder
        // without an address.
        while (!lines.IsEmpty())
            lines.Delete();
        OrderSyntaxChecker().BeginChecking();
        holder.SyntaxCheck();
        reported << Texts_MeetingInstructionPageTest(Reported());
        // Fills the address up to its limit, starting from no lines at all.
        for (int i = 0; i < kMaxAddressLines; ++i) {
            holder.ISOAddressFrame->AddRecordWithKeys();
            lines.FieldByName(QStringLiteral("address")).SetAsString(QStringLiteral("line"));
            lines.Post();
        }
        // The lines were posted straight into the dataset, so the frame is asked to set its
        // buttons again before the Add button is read.
        holder.ISOAddressFrame->UpdateButtons();
        sixthLine = holder.ISOAddressFrame->bt_Add->isEnabled();

        // Begins a new run, so the texts of the holder's check are not added a second time.
        OrderSyntaxChecker().BeginChecking();
        // With no bulletin there are no vote rows, which is what this check must report.
        editor.SyntaxCheck();
        reported << Texts_MeetingInstructionPageTest(Reported());
    });
    page->ListFrame->bt_AddClick();
    EXPECT_TRUE(storageBicFor[0]);
    EXPECT_TRUE(storageBicFor[1]);
    EXPECT_FALSE(storageBicFor[2]) << "CUST drops the requirement";
    EXPECT_FALSE(sixthLine) << "a sixth address line cannot be added";
    EXPECT_TRUE(reported.contains(QStringLiteral("Должен быть указан Адрес"))) << reported.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(reported.contains(QStringLiteral("Необходимо указать детали голосования")))
        << reported.join(QLatin1Char('|')).toStdString();
}

TEST_F(MeetingInstructionPageTest, ThePageAndTheInstructionEditorAsTheyLook)
{
    // Makes pictures only when a folder is named and checks nothing itself; otherwise the test is
    // skipped.
    const QString folder = qEnvironmentVariable("ZELT_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "ZELT_SCREENSHOT_DIR names no folder";
    auto page = Open(QStringLiteral("CA041_2"));
    page->resize(1000, 720);
    page->show();
    // Lets the pending layout and paint events run, so the picture shows the finished page.
    QApplication::processEvents();
    page->grab().save(QDir(folder).filePath(QStringLiteral("CA041_2.png")));
    InEditor([&](TISOInstructionEditor& editor) {
        TypeIntoEdit(editor.InstructionIdentEdit, QStringLiteral("INSTR-1"));
        TypeIntoEdit(editor.AccountIdentCodeEdit, QStringLiteral("ACC-NAMED"));
        QApplication::processEvents();
        editor.grab().save(QDir(folder).filePath(QStringLiteral("ISOInstructionForm.png")));
    });
    page->ListFrame->bt_AddClick();
}

// A voting instruction made on its page with two instructions is written by
// the program's writer as a message the current set takes, loads back into
// the same rows, and prints its meeting and votes; the set refuses a message
// identifier of 36 characters and an unknown meeting type.
TEST_F(MeetingInstructionPageTest, TwoInstructionsMadeOnThePageAreAValidMessageThatLoadsBackAndPrints)
{
    // Set before the page is opened, because the body is read then; SetUp leaves a short value in
    // this column.
    Bound(QStringLiteral("update iso_voting_instructions set iso_notify_type = 'seev.004.001.05' where doc_id = ?"), {docId});
    // The writer works from the order's own fields, so the order gets its two parties and the
    // newest version of its descriptor.
    Bound(QStringLiteral("update orders set contrag_c = 'MC0001200000', deposit_c = 'NDC000000000', doc_version_id = "
                         "(select max(doc_version_id) from doc_versions where order_desc_id = 163) where doc_id = ?"),
          {docId});
    auto page = Open();
    AddInstruction(*page, QStringLiteral("INSTR-1"), QStringLiteral("ACC-CODED"));
    AddInstruction(*page, QStringLiteral("INSTR-2"), QStringLiteral("ACC-NAMED"));
    page->UpdateEdit();
    // Taken from the tables after the save, in the form without keys, to be compared with the
    // loaded copy further down.
    const QString made = Scalar(InstructionRowsSql(docId)).toString();
    // Stops here if an editor refused its instruction; the comparisons below would otherwise run
    // on a shorter list.
    ASSERT_EQ(made.count(QStringLiteral("I,INSTR-")), 2) << made.toStdString();

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString written = dir.filePath(QStringLiteral("CA041.xml"));
    DocToXMLFile(docId, written, false, QStringLiteral("XML"));
    QFile file(written);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    file.close();
    EXPECT_EQ(CurrentSetVerdict(written), QStringLiteral("(valid)")) << text.toStdString();
    // The apostrophe of the meeting's identifier has to stand in the message as it is.
    EXPECT_TRUE(text.contains(QStringLiteral("<MtgId>MEET'41</MtgId>"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<Nm>") + kLongName + QStringLiteral("</Nm>"))) << "the whole name";

    // Read back into another order as the program reads these messages (a
    // file of its own instructions is not loaded as a new order): the same
    // body and the same rows.
    const int loaded = AddEditOrder(163, QStringLiteral("CA041-8"));
    // The copy gets the same document version as the source, so both sides of the comparison are
    // read by one set of rules.
    Bound(QStringLiteral("update orders set doc_version_id = (select doc_version_id from orders where doc_id = ?) "
                         "where doc_id = ?"),
          {docId, loaded});
    try {
        TXMLDocHelper xml;
        xml.LoadFromString(text);
        LoadISONotificationFromXML(QStringLiteral("CA041"), xml, loaded);
    } catch (const Exception& e) {
        FAIL() << e.message().toStdString();
    }
    const QString body = QStringLiteral("select concat_ws(',', notify_ident, action_ident, reference, action_type, "
                                        "instructing_party, isin, iso_notify_type) from iso_voting_instructions "
                                        "where doc_id = %1");
    // The same query is run for both orders; it leaves out notify_date and the keys.
    EXPECT_EQ(Scalar(body.arg(loaded)).toString(), Scalar(body.arg(docId)).toString());
    EXPECT_EQ(Scalar(InstructionRowsSql(loaded)).toString(), made);

    // What the set refuses.
    const struct
    {
        const char* name;
        QString from;
        QString to;
        const char* element;
    } refused[] = {
        {"a 36-character identifier", QStringLiteral("<Id>CA041-7</Id>"),
         QStringLiteral("<Id>%1</Id>").arg(QString(36, QLatin1Char('7'))), "Element 'Id': [facet 'maxLength']"},
        {"an unknown meeting type", QStringLiteral("<Tp>GMET</Tp>"), QStringLiteral("<Tp>GMEX</Tp>"),
         "Element 'Tp': [facet 'enumeration']"},
    };
    // Each case changes one value in the message that has just passed, so a refusal can come only
    // from that value.
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        // Without a match the replacement would do nothing, and the unchanged, valid message would
        // be tested.
        ASSERT_TRUE(text.contains(c.from));
        QString changed = text;
        changed.replace(c.from, c.to);
        const QString name = dir.filePath(QStringLiteral("refused.xml"));
        QFile out(name);
        // Both cases use one file name, so the content of the earlier case is cut off first.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(changed.toUtf8());
        out.close();
        const QString verdict = CurrentSetVerdict(name);
        EXPECT_NE(verdict, QStringLiteral("(valid)"));
        // Not being valid is not enough: the verdict must name the changed element and the facet
        // it breaks, which rules out a refusal for another reason.
        EXPECT_TRUE(verdict.contains(QLatin1String(c.element))) << verdict.toStdString();
    }

    // The print form, as the preview prints it.
    SetParamStore(std::make_unique<TZELTParamStore>(dir.filePath(QStringLiteral("zelt.ini")), QStringLiteral("Params")));
    // The preview's files go into the test's temporary directory and disappear with it.
    ParamStore()->SetPBNS(QStringLiteral("TempDir"), dir.path());
    TISOPreviewFiles preview;
    try {
        preview = WriteISOPreviewFiles(QStringLiteral("CA041"), docId);
    } catch (const Exception& e) {
        // Records the failure without leaving the test, so that the parameter store set above is
        // still removed below.
        ADD_FAILURE() << e.message().toStdString();
    }
    SetParamStore(nullptr);
    QTextDocument html;
    html.setHtml(preview.Html);
    THtml2Pdf pdf;
    // The renderer is given only a pointer; the document is declared before it and so outlives it.
    pdf.Viewer = &html;
    const QString pdfFile = dir.filePath(QStringLiteral("CA041.pdf"));
    pdf.Render(pdfFile);
    const QString printed = PdfText_MeetingInstructionPageTest(pdfFile);
    EXPECT_TRUE(printed.contains(QStringLiteral("MEET'41"))) << printed.toStdString();
    // Both instructions must be printed, and 300 is the votes given to the candidate "3.1".
    for (const char* vote : {"INSTR-1", "INSTR-2", "300"})
        EXPECT_TRUE(printed.contains(QLatin1String(vote))) << vote << "\n" << printed.toStdString();
}
