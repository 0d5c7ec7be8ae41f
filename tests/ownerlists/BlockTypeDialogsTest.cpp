// The encumbrance dialogs of both registrar-format generations and the list
// that opens them, over an owner list made by the test, offscreen: when the
// pledgee panel folds and what it clears, the address and account rules, the
// identity codes, the take-over from the counterparties and the list's
// minimum and names.
#include "CheckedMessages.h"
#include "OwnerListModelSupport.h"

#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "core/data/KVBClientDataSet.h"
#include "core/settings/ParamStores.h"
#include "directories/requisites/PersonRegDocs.h"
#include "directories/requisites/Phones.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/checks/CheckCollection.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/CollapsePanel.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/ports/OpenDocParams.h"
#include "ownerlists/editor/BlockTypeListFrame.h"
#include "ownerlists/editor/BlockTypePersonRegDocs.h"
#include "ownerlists/editor/BlockTypeVer12_02Form.h"
#include "ownerlists/editor/BlockTypeVer13_01Form.h"

#include <QApplication>
#include <QHeaderView>
#include <QDir>

namespace {

// Compared as a whole list of recorded texts, so both the wording and the number of times it is
// asked are fixed by the tests.
const QString kKindQuestion = QStringLiteral(
    "Изменение вида обременения приведет к удалению сведений о залогодателе/залогодержателе. Изменить вид обременения?");

// The order open in the edit window, in a format.
class TOpenBlockDocument final : public IOpenDocParams
{
public:
    // SetOpenDocParams returns the params installed before, and the destructor puts them back.
    // Objects of this class therefore have to end in the reverse order of their making, which
    // local variables give by themselves.
    explicit TOpenBlockDocument(const QString& version)
    {
        // Both values are in the store before the object is installed, so whoever asks for the
        // open document's params finds its type and format already there.
        m_params.SetPBNS(QStringLiteral("DocType"), QStringLiteral("ORDER"));
        m_params.SetPBNS(QStringLiteral("Version"), version);
        m_previous = SetOpenDocParams(this);
    }
    ~TOpenBlockDocument() override { SetOpenDocParams(m_previous); }
    // A copy would put the previous params back a second time while the installed pointer still
    // named the first object, so copying and assigning are ruled out.
    TOpenBlockDocument(const TOpenBlockDocument&) = delete;
    TOpenBlockDocument& operator=(const TOpenBlockDocument&) = delete;
    // The store stays a member of this object: the pointer is good only while the object lives.
    TParamStore* GetOpenDocParamStore() override { return &m_params; }

private:
    TParamStore m_params;
    IOpenDocParams* m_previous = nullptr;
};

// Holds one opened order for the dialogs to work on. A test opens a format, calls OpenTree, may
// add a bare encumbrance with AddKind, binds a form to the order's sets with Bind and then acts
// through ChooseKind or the form's own methods. The sets belong to m_order, so nothing here works
// before OpenTree.
class BlockTypeDialogs : public OwnerListModelTest
{
protected:
    void TearDown() override
    {
        // The current-order pointer does not own the order, so it is unset before the object goes.
        // The base class is torn down last.
        SetCurrentDBOrder62(nullptr);
        m_order.reset();
        OwnerListModelTest::TearDown();
    }

    // A document with one shareholder whose balance has a blocked row of
    // kind "PLDG" holding an identity code, a phone and an e-mail; the
    // document opened and standing on that row.
    TDBOrder62& OpenTree()
    {
        // The keys of the rows made here are kept in m_docId and m_tree, because the helpers below
        // build their own keys and links from them.
        m_docId = AddDocument(QStringLiteral("ORDER"));
        m_tree = AddHolderTree(m_docId);
        m_order = std::make_unique<TDBOrder62>(m_docId);
        SetCurrentDBOrder62(m_order.get());
        // The sets go from the outermost to the innermost, so each First() is made with the set
        // above it already standing on its first row.
        for (int set : {int(o62RegisterList), int(o62Shareholders), int(o62SecBalances), int(o62Blocked), int(o62BlockType)})
            m_order->tbl(set).First();
        return *m_order;
    }

    // Reaches through m_order without a check, as the three accessors below do, so OpenTree must
    // have run. The reference ends with the order.
    TDataSet& Kinds() { return m_order->tbl(o62BlockType); }
    TDataSet& Phones() { return m_order->tbl(o62PledgeePhones); }
    TDataSet& Idents() { return m_order->tbl(o62IdentDocs); }
    TDataSet& Emails() { return m_order->tbl(o62PledgeeEmails); }

    // A new encumbrance of the blocked row, of the kind, posted; nothing under it.
    void AddKind(const QString& code)
    {
        // The new row stays the current one after Post, and the tests count on that: Bind,
        // ChooseKind and KindText then work on it and not on the kept "PLDG" row.
        Kinds().Append();
        Kinds().FieldByName(QStringLiteral("ol_blocked_id")).SetAsInteger(m_tree.blocked);
        // The key is the tree's own plus 100, so with a blockType of 7 the new row gets 107.
        // AddPledgeePhone and the phone test repeat the sum to refer to this row.
        Kinds().FieldByName(QStringLiteral("ol_block_type_id")).SetAsInteger(m_tree.blockType + 100);
        Kinds().FieldByName(QStringLiteral("block_type_code")).SetAsString(code);
        Kinds().Post();
    }

    // Needs AddKind first: the phone is linked to the row with the key blockType + 100, not to the
    // tree's own encumbrance, which has a phone already.
    void AddPledgeePhone()
    {
        Phones().Append();
        Phones().FieldByName(QStringLiteral("phone_id")).SetAsInteger(m_tree.blockType + 200);
        Phones().FieldByName(QStringLiteral("ol_block_type_id")).SetAsInteger(m_tree.blockType + 100);
        // "PL" is the owner mark that the phones frame is expected to give a pledgee's phone as
        // well, see the test of a new phone.
        Phones().FieldByName(QStringLiteral("person_type")).SetAsString(QStringLiteral("PL"));
        Phones().FieldByName(QStringLiteral("phone_num")).SetAsString(QStringLiteral("123"));
        Phones().Post();
    }

    // The three detail sets are handed over before the encumbrance's own set. The tests read the
    // panel's state straight after this call, so binding alone has to settle whether it is folded.
    void Bind(TBlockTypeForm& form)
    {
        form.SetIdentDocsDataSet(&Idents());
        form.SetPhonesDataSet(&Phones());
        form.SetEmailsDataSet(&Emails());
        form.SetDataSet(&Kinds());
    }

    // The user chooses the kind in the selection dialog.
    void ChooseKind(TBlockTypeForm& form, const QString& code)
    {
        // The old code has to be remembered before the new one is written over it, since answering
        // No to the question brings the old one back.
        form.RememberKindCode();
        // Some tests come here with the row already in edit and values not yet posted; only a row
        // that is neither edited nor inserted is put into edit.
        if (Kinds().State() != dsEdit && Kinds().State() != dsInsert)
            Kinds().Edit();
        Kinds().FieldByName(QStringLiteral("block_type_code")).SetAsString(code);
        // No selection dialog is opened in the test, so the handler is called by hand with the
        // reason it would get after one.
        form.BlockTypeCodeEditCodeChange(ccAfterDialog);
    }

    // The lines of a check run of the dialog, one text.
    static QString Check(TfrmDirectoryItemBase& form, bool* passed = nullptr)
    {
        // The form's return value says only pass or fail; the texts come through the shared
        // checker. A run is therefore begun before the check and its lines are read after it.
        OrderSyntaxChecker().BeginChecking();
        const bool result = form.SyntaxCheck();
        // The caller may leave out the flag when only the lines matter.
        if (passed)
            *passed = result;
        return OrderSyntaxChecker().ErrorLines().join(QLatin1Char('\n'));
    }

    // Trimmed, so that blanks padding the stored code do not spoil a comparison with "PLDG" or
    // "COLO".
    QString KindText() { return Kinds().FieldByName(QStringLiteral("block_type_code")).AsString().trimmed(); }

    static QString Picture(const QString& name)
    {
        // The temporary folder serves when the variable is not set. The folder is not created
        // here, so one named by the variable has to exist or saving the picture fails.
        return qEnvironmentVariable("ZELT_TEST_PICTURES", QDir::tempPath()) + QLatin1Char('/') + name;
    }

    int m_docId = 0;
    // The keys of the rows AddHolderTree made; the tests use its blocked and blockType.
    THolderTree m_tree;
    // Owned here, while the current order set by SetCurrentDBOrder62 only points to it. Each reset
    // in these tests is preceded by unsetting that pointer.
    std::unique_ptr<TDBOrder62> m_order;
};

// "COLO" carries a pledgee and "PLDG" does not, so the change folds the panel. The new row has no
// pledgee column filled and nothing under it, so there is nothing to lose and nothing to ask.
TEST_F(BlockTypeDialogs, AKindWithoutPledgeeOnAnEmptyNewRowFoldsThePanelWithoutAQuestion)
{
    // Declared before the form, so the format is set when the form is built and is still set when
    // the form is destroyed.
    TOpenBlockDocument open(QStringLiteral("FCDR_12_02"));
    OpenTree();
    AddKind(QStringLiteral("COLO"));
    TBlockTypeVer12_02Form form;
    Bind(form);
    EXPECT_FALSE(form.PledgeePanel->Collapsed());
    RecordingMessageService messages;
    // From here to the end of the scope, messages go to the recorder instead of a window, which is
    // how the test can tell that none came.
    ScopedMessageService service(messages);
    ChooseKind(form, QStringLiteral("PLDG"));
    EXPECT_TRUE(form.PledgeePanel->Collapsed());
    // A folded panel is disabled too, not just hidden from view.
    EXPECT_FALSE(form.PledgeePanel->isEnabled());
    EXPECT_TRUE(messages.Texts().isEmpty());
    EXPECT_EQ(KindText(), QStringLiteral("PLDG"));
}

// The same change from "COLO" to "PLDG" as above, but with a phone, an organization and a name at
// stake. It runs once for each answer on a freshly built tree.
TEST_F(BlockTypeDialogs, AKindChangeThatWouldLoseAPhoneAsksAndYesClearsNoRestores)
{
    for (const int answer : {IDYES, IDNO}) {
        SCOPED_TRACE(answer);
        TOpenBlockDocument open(QStringLiteral("FCDR_12_02"));
        OpenTree();
        AddKind(QStringLiteral("COLO"));
        AddPledgeePhone();
        // The two columns are left unposted on purpose: the question has to count values still
        // being edited, and ChooseKind then keeps the edit open instead of starting another.
        Kinds().Edit();
        Kinds().FieldByName(QStringLiteral("organization")).SetAsString(QStringLiteral("ORG"));
        Kinds().FieldByName(QStringLiteral("person_name")).SetAsString(QStringLiteral("Залогодержатель"));
        TBlockTypeVer12_02Form form;
        Bind(form);
        RecordingMessageService messages;
        // The answer is queued before the change, because the question comes from inside
        // ChooseKind.
        messages.Answer(answer);
        ScopedMessageService service(messages);
        ChooseKind(form, QStringLiteral("PLDG"));
        // Equality with a list of one text also proves that the question is asked once, and that
        // putting the old code back does not ask again.
        EXPECT_EQ(messages.Texts(), QStringList{kKindQuestion});
        if (answer == IDYES) {
            EXPECT_EQ(KindText(), QStringLiteral("PLDG"));
            EXPECT_TRUE(Phones().IsEmpty());
            // Goes through PledgeeColumns and not just the two columns filled above, so each
            // pledgee column has to end as null and not as an empty text.
            for (const QString& column : PledgeeColumns())
                EXPECT_TRUE(Kinds().FieldByName(column).IsNull()) << column.toStdString();
            EXPECT_TRUE(form.PledgeePanel->Collapsed());
        } else {
            // After No the whole state is as before: the code, the phone, the unposted
            // organization and the open panel.
            EXPECT_EQ(KindText(), QStringLiteral("COLO"));
            EXPECT_EQ(Phones().RecordCount(), 1);
            EXPECT_EQ(Kinds().FieldByName(QStringLiteral("organization")).AsString(), QStringLiteral("ORG"));
            EXPECT_FALSE(form.PledgeePanel->Collapsed());
        }
        Kinds().Cancel();
        // The next pass makes a new order, so the pointer to this one is unset before the object
        // is destroyed.
        SetCurrentDBOrder62(nullptr);
        m_order.reset();
    }
}

TEST_F(BlockTypeDialogs, ColiCarriesAPledgeeInTheEarlierFormatOnly)
{
    {
        TOpenBlockDocument open(QStringLiteral("FCDR_12_02"));
        OpenTree();
        TBlockTypeVer12_02Form form;
        Bind(form);
        // No AddKind here: the form starts on the tree's "PLDG" row with the panel folded, so
        // finding it open shows that the choice of "COLI" unfolds it.
        ChooseKind(form, QStringLiteral("COLI"));
        EXPECT_FALSE(form.PledgeePanel->Collapsed());
        Kinds().Cancel();
    }
    // The first form and its format ended with the block above; the order is dropped as well, so
    // that the later format starts from a tree of its own.
    SetCurrentDBOrder62(nullptr);
    m_order.reset();
    TOpenBlockDocument open(QStringLiteral("FCDR_13_01"));
    OpenTree();
    // The second half starts the other way round, on a "COLO" row with the panel open, so that
    // "COLI" has something to fold.
    AddKind(QStringLiteral("COLO"));
    TBlockTypeVer13_01Form form;
    Bind(form);
    EXPECT_FALSE(form.PledgeePanel->Collapsed());
    RecordingMessageService messages;
    ScopedMessageService service(messages);
    ChooseKind(form, QStringLiteral("COLI"));
    EXPECT_TRUE(form.PledgeePanel->Collapsed());
}

// Folding by the user's choice clears the pledgee, folding on opening must not. The first form
// opens a "PLDG" row that has details, the second shows the same row read-only.
TEST_F(BlockTypeDialogs, OpeningAKeptRowClearsNothingAndAReadOnlyDialogShowsThePledgee)
{
    TOpenBlockDocument open(QStringLiteral("FCDR_12_02"));
    OpenTree();
    // The kept "PLDG" row holds an identity code, a phone and an e-mail.
    Kinds().Edit();
    {
        // The row is already in edit when the form is bound, so a clearing at this point would be
        // accepted by the set and would show in the counts below.
        TBlockTypeVer12_02Form form;
        Bind(form);
        EXPECT_TRUE(form.PledgeePanel->Collapsed());
        EXPECT_EQ(Idents().RecordCount(), 1);
        EXPECT_EQ(Phones().RecordCount(), 1);
        EXPECT_EQ(Emails().RecordCount(), 1);
        // The details count as pledgee data even while the panel over them is folded.
        EXPECT_TRUE(form.PledgeeDataPresent());
    }
    Kinds().Cancel();
    Kinds().SetReadOnly(true);
    TBlockTypeVer12_02Form readOnly;
    Bind(readOnly);
    // The kind is still "PLDG", which folded the first form; only the read-only state of the set
    // makes the difference.
    EXPECT_FALSE(readOnly.PledgeePanel->Collapsed());
    Kinds().SetReadOnly(false);
}

TEST_F(BlockTypeDialogs, TheAddressAndAccountRulesAskForWhatTheGivenValuesNeed)
{
    TOpenBlockDocument open(QStringLiteral("FCDR_12_02"));
    OpenTree();
    AddKind(QStringLiteral("COLO"));
    TBlockTypeVer12_02Form form;
    Bind(form);
    Kinds().Edit();
    // Asks the form's own check collection whether the field is now marked as required, which is
    // where the two rules leave their result.
    const auto required = [&form](const char* field) {
        return form.Checks().CheckIsDefine(QLatin1String(field), ctRequired);
    };
    // Only the index is given. The rule then asks for the country and the address but not for the
    // index.
    form.PostalIndexEdit->setText(QStringLiteral("101000"));
    form.ApplyAddressRule();
    EXPECT_TRUE(required("country"));
    EXPECT_TRUE(required("address"));
    EXPECT_FALSE(required("postal_index"));
    form.PostalIndexEdit->clear();
    // The rule has to be run again after the text is emptied, and it takes the requirement back as
    // well as setting it.
    form.ApplyAddressRule();
    EXPECT_FALSE(required("country"));

    // An organization alone asks for the account's number and type. The narrative joins them only
    // further down, when the type becomes 13.
    form.OrganizationEdit->setText(QStringLiteral("ORG"));
    form.ApplyAccountRule();
    EXPECT_TRUE(required("code"));
    EXPECT_TRUE(required("account_type"));
    EXPECT_FALSE(required("narrative"));
    Kinds().FieldByName(QStringLiteral("account_type")).SetAsString(QStringLiteral("13"));
    // The type was written into the field and not typed into the editor, so the editor is told to
    // read it again before the rule is applied.
    form.AccountTypeCodeEdit->DataChange();
    form.ApplyAccountRule();
    EXPECT_TRUE(required("narrative"));
}

// The block of identity codes is demanded only once some pledgee datum exists: the same row is
// checked first empty and then with a name.
TEST_F(BlockTypeDialogs, PledgeeDataWithoutAnIdentityCodeFailTheEarlierFormatsCheck)
{
    TOpenBlockDocument open(QStringLiteral("FCDR_12_02"));
    OpenTree();
    AddKind(QStringLiteral("PLDG"));
    TBlockTypeVer12_02Form form;
    Bind(form);
    bool passed = false;
    // Only the absence of this one text is tested. The pass flag is left alone here, since other
    // rules may have their own say about so bare a row.
    const QString none = Check(form, &passed);
    EXPECT_FALSE(none.contains(QStringLiteral("Коды удостоверяющих документов"))) << none.toStdString();

    Kinds().Edit();
    // The name goes straight into the row, because the kind "PLDG" keeps the pledgee panel folded.
    // One column is enough to make the identity codes obligatory.
    Kinds().FieldByName(QStringLiteral("person_name")).SetAsString(QStringLiteral("Залогодержатель"));
    const QString lines = Check(form, &passed);
    EXPECT_FALSE(passed);
    EXPECT_TRUE(lines.contains(QStringLiteral("Обязательный блок \"Коды удостоверяющих документов\" должен быть заполнен")))
        << lines.toStdString();
}

TEST_F(BlockTypeDialogs, ANewPledgeePhoneIsThePledgees)
{
    TOpenBlockDocument open(QStringLiteral("FCDR_12_02"));
    OpenTree();
    AddKind(QStringLiteral("COLO"));
    TBlockTypeVer12_02Form form;
    Bind(form);
    // The frame's two steps are called by hand in this order, adding and then the after-change
    // handler. Together they must leave the phone marked "PL" and linked to the encumbrance the
    // form stands on.
    form.PhonesFrame->AddRecordWithKeys();
    form.PhonesFrame->AfterChange();
    EXPECT_EQ(Phones().FieldByName(QStringLiteral("person_type")).AsString(), QStringLiteral("PL"));
    EXPECT_EQ(Phones().FieldByName(QStringLiteral("ol_block_type_id")).AsInteger(), m_tree.blockType + 100);
}

TEST_F(BlockTypeDialogs, SwitchingThePledgeeToAnIndividualEmptiesAndLocksTheOgrn)
{
    TOpenBlockDocument open(QStringLiteral("FCDR_13_01"));
    OpenTree();
    AddKind(QStringLiteral("COLO"));
    Kinds().Edit();
    // The row starts as a legal entity with a number, so that the switch has something to take
    // away; the editor is open for typing at that point.
    Kinds().FieldByName(QStringLiteral("individual_or_entity")).SetAsString(QStringLiteral("LEGL"));
    Kinds().FieldByName(QStringLiteral("person_ogrn")).SetAsString(QStringLiteral("1027700132195"));
    TBlockTypeVer13_01Form form;
    Bind(form);
    EXPECT_FALSE(form.OgrnEdit->ReadOnly());
    // One click has four effects checked below: the new kind is in the row, the number is null,
    // its editor is locked, and the list of identity documents works with the new kind.
    form.PersonTypeClicked(QStringLiteral("INDV"));
    EXPECT_EQ(Kinds().FieldByName(QStringLiteral("individual_or_entity")).AsString(), QStringLiteral("INDV"));
    EXPECT_TRUE(Kinds().FieldByName(QStringLiteral("person_ogrn")).IsNull());
    EXPECT_TRUE(form.OgrnEdit->ReadOnly());
    EXPECT_EQ(form.IdentDocsFrame->RegDocType(), QStringLiteral("INDV"));
}

// A counterparty's code typed into the pledgee: his name, kind, OGRN and
// address come from the directory, with his registration documents ("DR")
// only; over an address already typed the user is asked first, and No puts
// the code back without asking again.
TEST_F(BlockTypeDialogs, ACounterpartysCodeTakesOverHisDataAndOnlyHisRegistrationDocuments)
{
    // The key 9100 ties this counterparty to the two documents inserted next.
    Exec(QStringLiteral("insert into contragents (person_code, name, short_name, f_or_p, country_code, postal_index, "
                        "postal_address, ogrn, contragent_id) values ('CP1', 'АО \"Залогодержатель\"', 'Залогодержатель', "
                        "'LEGL', 'RU', '101000', 'Москва, ул. Залоговая, 1', '1027700000001', 9100)"));
    // Both documents belong to person 9100 and differ in person_type, "DR" for 9101 and "DO" for
    // 9102, so only 9101 may show up under the pledgee.
    Exec(QStringLiteral("insert into person_reg_docs (person_reg_doc_id, person_id, person_type, doc_type, doc_num, "
                        "doc_date, org, doc_type_name) values (9101, 9100, 'DR', 'OGRN', '1027700000001', '2002-07-01', "
                        "'ИФНС', 'Свидетельство о регистрации'), (9102, 9100, 'DO', '21', '4500123456', '2001-02-03', "
                        "'ОВД', 'Паспорт')"));
    const QString question = QStringLiteral("Извлечь данные из справочника?");
    // A zero answer means that no question is expected and none is queued. The typed address alone
    // decides whether the user is asked.
    const struct
    {
        const char* name;
        bool addressTyped;
        int answer; // 0: not asked
        bool takenOver;
    } cases[] = {
        {"an empty block", false, 0, true},
        {"an address typed, taken over", true, IDYES, true},
        {"an address typed, kept", true, IDNO, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TOpenBlockDocument open(QStringLiteral("FCDR_13_01"));
        OpenTree();
        AddKind(QStringLiteral("COLO"));
        Kinds().Edit();
        if (c.addressTyped)
            Kinds().FieldByName(QStringLiteral("address")).SetAsString(QStringLiteral("Старый адрес"));
        TBlockTypeVer13_01Form form;
        Bind(form);
        // The check starts from an empty set, so any document found at the end was brought by the
        // code.
        ASSERT_TRUE(Idents().IsEmpty());
        CheckedMessages messages;
        if (c.answer)
            messages.Answer(c.answer);
        ScopedMessageService service(messages);
        // Setting the text is enough to start the take-over; no handler is called by hand here.
        form.PersonCodeEdit->SetText(QStringLiteral("CP1"));
        EXPECT_EQ(messages.Texts(), c.answer ? QStringList{question} : QStringList{});
        // A queued answer left over would mean that the question was never put.
        EXPECT_EQ(messages.PendingAnswers(), 0);
        QStringList pledgee;
        // The order of these columns is the order of the expected values below.
        for (const char* column : {"person_name", "individual_or_entity", "person_ogrn", "country", "postal_index", "address"})
            pledgee << Kinds().FieldByName(QLatin1String(column)).AsString().trimmed();
        QStringList documents;
        // Each document becomes type:number:narrative. Directory row 9101 gives
        // "OGRN:1027700000001:Свидетельство о регистрации", so doc_type lands in id_type, doc_num
        // in doc_id and doc_type_name in narrative.
        for (Idents().First(); !Idents().Eof(); Idents().Next())
            documents << Idents().FieldByName(QStringLiteral("id_type")).AsString().trimmed() + QLatin1Char(':') +
                             Idents().FieldByName(QStringLiteral("doc_id")).AsString().trimmed() + QLatin1Char(':') +
                             Idents().FieldByName(QStringLiteral("narrative")).AsString().trimmed();
        if (c.takenOver) {
            EXPECT_EQ(pledgee, (QStringList{QStringLiteral("АО \"Залогодержатель\""), QStringLiteral("LEGL"),
                                            QStringLiteral("1027700000001"), QStringLiteral("RU"), QStringLiteral("101000"),
                                            QStringLiteral("Москва, ул. Залоговая, 1")}));
            EXPECT_EQ(documents, QStringList{QStringLiteral("OGRN:1027700000001:Свидетельство о регистрации")});
        } else {
            // After No the old address is the one value left, which shows that nothing is written
            // before the answer.
            EXPECT_EQ(pledgee, (QStringList{QString(), QString(), QString(), QString(), QString(),
                                            QStringLiteral("Старый адрес")}));
            EXPECT_EQ(documents, QStringList());
            // The code was empty before, and it is empty again. Line for line with the single text
            // recorded above, this shows that the way back does not ask a second time.
            EXPECT_EQ(form.PersonCodeEdit->Text(), QString());
        }
        Kinds().Cancel();
        SetCurrentDBOrder62(nullptr);
        m_order.reset();
    }
}

TEST_F(BlockTypeDialogs, TheRegisteredPledgeesDocumentsListCopiesNothing)
{
    TfrmBlockTypePersonRegDocs list;
    TKVBClientDataSet source;
    // One column is enough to make a valid source; the call has to refuse before its content
    // matters.
    source.FieldDefs() = {TFieldDef{QStringLiteral("id_type"), ftString, 4}};
    source.CreateDataSet();
    try {
        list.CopyDataFromDataSet(source);
        // FAIL() leaves the test by returning and not by throwing, so the handler below does not
        // catch it.
        FAIL() << "copied";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Копирование данных не поддерживается."));
    }
}

TEST_F(BlockTypeDialogs, TheListNeedsOneEncumbranceKnowsTheFormatsNamesAndRefusesNoFormat)
{
    TOpenBlockDocument open(QStringLiteral("FCDR_12_02"));
    OpenTree();
    // Clears the version first, so that the one "PLDG" row inserted next is its whole dictionary.
    Exec(QStringLiteral("delete from partad_dicts where partad_dict_id = 'BLOK' and version = 'TEST_01'"));
    Exec(QStringLiteral("insert into partad_dicts (partad_dict_id, kvb_code, partad_code, partad_name, display_value, "
                        "display_order, in_use, schema_type, version, fixed_name) values ('BLOK', 'PLDG', 'PLDG', "
                        "'Залог', 'Залог', 1, 'Y', 'PARTAD', 'TEST_01', 'Y')"));
    TBlockTypeListFrame unbound;
    try {
        // Binding is where a missing format is found out: the frame can be made without one, and
        // the exception comes from SetDataSet.
        unbound.SetDataSet(&Kinds());
        FAIL() << "bound without a format";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Не указана версия документа"));
    }

    TBlockTypeListFrame list;
    list.SetIndexList(&m_order->IndexList());
    list.SetIDFieldName(QStringLiteral("ol_block_type_id"));
    list.SetEditDialogClass(DirectoryItemClassOf<TBlockTypeVer12_02Form>());
    // Set before SetDataSet, which refuses a list without a format. The names come from this
    // version and not from the format of the open document, which is another one here.
    list.SetDocVersion(QStringLiteral("TEST_01"));
    list.IdentDocsDataSet = &Idents();
    list.PhonesDataSet = &Phones();
    list.EmailsDataSet = &Emails();
    list.SetDataSet(&Kinds());
    EXPECT_EQ(list.BlockTypeName(QStringLiteral("PLDG")), QStringLiteral("Залог"));
    // A kind the dictionary of this version does not have gives an empty name and no error.
    EXPECT_EQ(list.BlockTypeName(QStringLiteral("COLO")), QString());

    // Takes away the tree's only encumbrance. The list's minimum was not set by the test, so the
    // failure below comes from its default.
    Kinds().Delete();
    bool passed = true;
    OrderSyntaxChecker().BeginChecking();
    passed = list.SyntaxCheck();
    const QString lines = OrderSyntaxChecker().ErrorLines().join(QLatin1Char('\n'));
    EXPECT_FALSE(passed);
    EXPECT_TRUE(lines.contains(QStringLiteral("Блок \"Обременения\" обязателен для заполнения."))) << lines.toStdString();
    // With a minimum of zero the same empty list passes.
    list.SetMinEntries(0);
    OrderSyntaxChecker().BeginChecking();
    EXPECT_TRUE(list.SyntaxCheck());
}

// Besides the title, the test shows that each dialog can be laid out and painted with real rows;
// the pictures are saved under the name of the format.
TEST_F(BlockTypeDialogs, BothEncumbranceDialogsOffscreen)
{
    for (const char* version : {"FCDR_12_02", "FCDR_13_01"}) {
        TOpenBlockDocument open(QLatin1String(version));
        OpenTree();
        AddKind(QStringLiteral("COLO"));
        std::unique_ptr<TBlockTypeForm> form;
        if (QLatin1String(version) == QLatin1String("FCDR_12_02"))
            form = std::make_unique<TBlockTypeVer12_02Form>();
        else
            form = std::make_unique<TBlockTypeVer13_01Form>();
        Bind(*form);
        form->show();
        // Lets the pending layout and paint events run before the picture is taken.
        QApplication::processEvents();
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Информация об обременении"));
        EXPECT_TRUE(form->grab().save(Picture(QStringLiteral("block-type-%1.png").arg(QLatin1String(version)))));
        form->hide();
        // The dialog goes before the order whose sets it is bound to.
        form.reset();
        SetCurrentDBOrder62(nullptr);
        m_order.reset();
    }
}

// Every person-documents list keeps its layout in one section of the grid
// settings; a narrow list saved there leaves the pledgee's documents their
// captions whole. The pledgee's documents show their type and number, which
// their rows keep in columns of their own.
TEST_F(BlockTypeDialogs, ThePledgeesDocumentsShowTypeAndNumberWithCaptionsWholeUnderAnotherListsLayout)
{
    TOpenBlockDocument open(QStringLiteral("FCDR_13_01"));
    OpenTree();
    AddKind(QStringLiteral("COLO"));
    {
        // A narrow list over the same rows is shown and destroyed within this block, so its layout
        // is on record before the pledgee's list is opened.
        TfrmPersonRegDocs other;
        other.resize(160, 100);
        other.SetDataSet(&Idents());
        other.show();
        QApplication::processEvents();
    }
    for (const char* kind : {"", "LEGL", "INDV"}) {
        SCOPED_TRACE(kind);
        Kinds().Edit();
        Kinds().FieldByName(QStringLiteral("individual_or_entity")).SetAsString(QLatin1String(kind));
        // The kind is posted before the form is bound, so each pass opens the dialog on a row that
        // has the kind already, the empty one included.
        Kinds().Post();
        TBlockTypeVer13_01Form form;
        Bind(form);
        form.show();
        QApplication::processEvents();
        const TFiltereddxDBGrid& grid = *form.IdentDocsFrame->grid;
        const QHeaderView& header = *grid.horizontalHeader();
        QStringList shown;
        for (int v = 0; v < header.count(); ++v) {
            // The walk goes by the position on the screen, and the model's column is looked up
            // from it, since a saved layout may have moved columns. Hidden ones do not count.
            const int c = header.logicalIndex(v);
            if (grid.isColumnHidden(c))
                continue;
            shown << grid.model()->headerData(c, Qt::Horizontal).toString();
            // The size hint is the width the header needs for its caption, so a narrower column
            // would show it cut off.
            EXPECT_GE(grid.columnWidth(c), header.sectionSizeHint(c)) << shown.last().toStdString();
        }
        // The document's type and number lead, as in every person-documents list.
        EXPECT_EQ(shown.mid(0, 3), (QStringList{QStringLiteral("Тип документа"), QStringLiteral("Номер"),
                                                 QStringLiteral("Серия документа")}))
            << shown.join(QLatin1Char('|')).toStdString();
    }
}

} // namespace
