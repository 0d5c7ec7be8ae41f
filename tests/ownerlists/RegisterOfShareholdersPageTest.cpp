// The registrar's owner-list pages on a transit document of the test
// database: their descriptions, standing aside for the transit page's files,
// the linked messages, the message function asked for before the editor, the
// owner list put back when the editor is cancelled after changes, and the
// second version's fund and issuer checks.
#include "editing/window/PageDescription.h"

#include "../transitpages/PagePicture.h"
#include "../transitpages/RegistrarPageTestSupport.h"

#include "core/data/DataSet.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/KVBClientDataSet.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/frames/TranzitHeaderParams.h"
#include "editing/window/OrderEditorFactory.h"
#include "editing/window/OrderViewList.h"
#include "ownerlists/editor/O62OwnerList.h"
#include "ownerlists/model/DBOrder62.h"
#include "ownerlists/pages/RegisterOfShareholdersPage.h"
#include "ownerlists/pages/RegisterOfShareholdersPages.h"

#include <QAction>
#include <QPushButton>

namespace {

// Opens either registrar page on a transit document, fills its body fields, then runs the syntax
// check or presses the owner-list button and compares reported texts and list rows. Open must come
// first, as the other helpers work on the page it creates, and it also builds the page list in
// which the page looks for its transit neighbour. The current TDBOrder62 and the editor-shown hook
// are shared by the process, so they are reset before the next test.
class RegisterOfShareholdersPageTest : public RegistrarPageTest
{
protected:
    void TearDown() override
    {
        // The page goes first, while the list it works on still exists. Whatever list is current
        // after that is deleted here, so a test that owns a list itself must clear the pointer
        // before it ends. Deleting null does nothing.
        m_page.reset();
        delete CurrentDBOrder62();
        SetCurrentDBOrder62(nullptr);
        RegistrarPageTest::TearDown();
    }

    // A descriptor whose pages name the page.
    int Descriptor(const char* page)
    {
        return Scalar(QStringLiteral("select min(order_desc_id) from order_views where editor_uid = '%1'")
                          .arg(QLatin1String(page)))
            .toInt();
    }

    TFrameRegisterOfShareholders& Open(const char* id, const TransitDoc& doc, bool withTransitPage = true)
    {
        const TPageDescription description = RegisterOfShareholdersDescription(QLatin1String(id));
        if (QLatin1String(id) == QLatin1String("pg_RegisterOfShareholders2"))
            m_page = OpenPage<TFrameRegisterOfShareholders2>(description, doc);
        else
            m_page = OpenPage<TFrameRegisterOfShareholders>(description, doc);
        PublishTranzitHeader(params, TTranzitHeaderValues{});
        // A bare base view with this UID plays the transit page. The page list receives plain
        // pointers; the fixture keeps both pages alive.
        m_transitPage.UID = QStringLiteral("trz_stnd");
        m_pages = std::make_unique<TOrderViewList>();
        if (withTransitPage)
            m_pages->Add(&m_transitPage);
        m_pages->Add(m_page.get());
        m_page->BodyList = m_pages.get();
        return *m_page;
    }

    void SetBody(const char* field, const QString& value)
    {
        TDataSet& body = m_page->tblOrder();
        // A body already being edited or inserted is left in that state, so several calls gather
        // in one edit. Nothing is posted, and the checks therefore read the values from the record
        // still being edited.
        if (body.State() == dsBrowse)
            body.Edit();
        body.FieldByName(QLatin1String(field)).SetAsString(value);
    }

    QStringList Check()
    {
        // Starts a new round, so messages of an earlier check do not mix with this one's.
        OrderSyntaxChecker().BeginChecking();
        m_page->SyntaxCheck(m_page->DocID);
        QStringList texts;
        for (const QString& reported : Reported())
            texts << reported.section(QStringLiteral(" @"), 0, 0);
        return texts;
    }

    // Fills what the declared checks ask for.
    void FillHeader()
    {
        SetBody("issuer_code", QStringLiteral("1-01"));
        SetBody("issuer_name", QStringLiteral("АО Эмитент"));
        SetBody("out_doc_num", QStringLiteral("O-1"));
        SetBody("in_doc_num", QStringLiteral("I-1"));
    }

    std::unique_ptr<TFrameRegisterOfShareholders> m_page;
    TfrmBaseOrderView m_transitPage;
    std::unique_ptr<TOrderViewList> m_pages;
};

// Plain TEST without the fixture, because descriptions are read without a document or an open
// page.
TEST(RegisterOfShareholdersPages, TheSecondVersionNamesTheIssuerOrFundAndAsksNoIssuerCode)
{
    const auto first = RegisterOfShareholdersDescription(QStringLiteral("pg_RegisterOfShareholders"));
    const auto second = RegisterOfShareholdersDescription(QStringLiteral("pg_RegisterOfShareholders2"));
    EXPECT_EQ(first.table, QStringLiteral("pg_register_of_shareholders"));
    EXPECT_EQ(second.tabCaption, QStringLiteral("Ввод списка вручную"));
    // Field gives null for a name it does not know, so this is asserted before the pointer is
    // used.
    ASSERT_NE(first.Field(QStringLiteral("ceIssCode")), nullptr);
    EXPECT_EQ(first.Field(QStringLiteral("ceIssCode"))->required, TRequired::Declared);
    EXPECT_EQ(QLatin1String(second.Field(QStringLiteral("ceIssCode"))->column), QLatin1String(""));
    EXPECT_EQ(second.Field(QStringLiteral("edIssuerCode"))->required, TRequired::No);
    EXPECT_EQ(QString::fromUtf8(second.Panel(QStringLiteral("pnlIssuer2"))->caption),
              QStringLiteral("Эмитент/Управляющая компания"));
    EXPECT_EQ(QString::fromUtf8(second.Panel(QStringLiteral("pnlPif"))->caption), QStringLiteral("ПИФ"));
    EXPECT_EQ(second.Panel(QStringLiteral("pnlIssuer")), nullptr);
    for (const char* field : {"edOgrn", "edPifRegNum", "edPifName", "edLinkedInDocNum", "btShowRegisterList"})
        EXPECT_NE(second.Field(QLatin1String(field)), nullptr) << field;
}

TEST_F(RegisterOfShareholdersPageTest, FilesOnTheTransitPageOrNoTransitPagePassUnchecked)
{
    const TransitDoc doc = AddTransitDoc(Descriptor("pg_RegisterOfShareholders"));
    auto& page = Open("pg_RegisterOfShareholders", doc);
    EXPECT_EQ(page.TabName, QStringLiteral("Ввод списка вручную"));
    EXPECT_EQ(page.tblOrder().FieldByName(QStringLiteral("tranzit_doc_id")).AsInteger(), doc.tranzitId);
    // The body is still unfilled and the check complains. This baseline gives meaning to the empty
    // results below, which come from the same unfilled body.
    EXPECT_FALSE(Check().isEmpty());

    params.SetPBNB(TranzitRegisterParam::HeaderHoldsFiles, true);
    EXPECT_TRUE(Check().isEmpty());
    page.OnPageEnter();
    EXPECT_FALSE(page.isEnabled());
    // Changing the parameter does not enable the page by itself; the state is worked out anew when
    // the page is entered.
    params.SetPBNB(TranzitRegisterParam::HeaderHoldsFiles, false);
    page.OnPageEnter();
    EXPECT_TRUE(page.isEnabled());

    // The page list is rebuilt without the transit page. The files flag is off by now, so the
    // missing neighbour alone makes the check pass.
    m_pages = std::make_unique<TOrderViewList>();
    m_pages->Add(m_page.get());
    m_page->BodyList = m_pages.get();
    EXPECT_TRUE(Check().isEmpty());
}

TEST_F(RegisterOfShareholdersPageTest, OneLinkedNumberAloneIsNamed)
{
    const TransitDoc doc = AddTransitDoc(Descriptor("pg_RegisterOfShareholders"));
    Open("pg_RegisterOfShareholders", doc);
    FillHeader();
    // With the outgoing number alone, the incoming one is asked for; once both are set, neither
    // message may appear. The texts are searched and not compared whole, so other messages do not
    // matter here.
    SetBody("linked_out_doc_num", QStringLiteral("L-1"));
    EXPECT_TRUE(Check().contains(QStringLiteral("Не задан входящий номер полученного документа.")));
    SetBody("linked_in_doc_num", QStringLiteral("L-2"));
    const QStringList both = Check();
    EXPECT_FALSE(both.contains(QStringLiteral("Не задан входящий номер полученного документа.")));
    EXPECT_FALSE(both.contains(QStringLiteral("Не задан исходящий номер связанного документа.")));
}

TEST_F(RegisterOfShareholdersPageTest, TheListWantsItsMessageFunctionAndACancelledEditorPutsItBack)
{
    const TransitDoc doc = AddTransitDoc(Descriptor("pg_RegisterOfShareholders"));
    auto& page = Open("pg_RegisterOfShareholders", doc);
    int shown = 0;
    // The hook takes the user's place in the editor: it runs when the editor is shown, and its
    // return value stands for the dialog's result, here a cancel.
    TFrameRegisterOfShareholders::SetEditorShownHook([&shown](TfrmO62_OwnerList&) {
        ++shown;
        return int(QDialog::Rejected);
    });
    // No message function is chosen yet, so the button answers with a message and the editor never
    // opens, leaving the counter at 0.
    page.btShowRegisterList->click();
    EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("Необходимо указать назначение")});
    EXPECT_EQ(shown, 0);

    TDBOrder62& list = *CurrentDBOrder62();
    list.AddRegisterList(rlcAdd);
    list.AddShareholder(scAdd);
    list.Post();
    // Taken before the editor opens, as the number of rows a cancel has to bring back.
    const int before = list.tblClone(o62Shareholders).RecordCount();
    SetBody("message_function", QStringLiteral("NEWM"));
    list.SetDestinationStr(QStringLiteral("NEWM"));
    const int holder = list.tblShareholders().FieldByName(QStringLiteral("ol_shareholder_id")).AsInteger();
    // The user deletes the owner in the editor, then cancels.
    TFrameRegisterOfShareholders::SetEditorShownHook([&shown, holder, this](TfrmO62_OwnerList& editor) {
        ++shown;
        editor.ShowTree();
        editor.OpenPage(holder);
        // The answer is queued before the deletion is triggered, because the confirmation is asked
        // inside that call.
        messages.Answer(IDYES);
        editor.btDel->trigger();
        // Proves that the owner really went while the editor was open; otherwise finding him
        // afterwards would say nothing about the restoring.
        EXPECT_TRUE(CurrentDBOrder62()->tblClone(o62Shareholders).IsEmpty());
        return int(QDialog::Rejected);
    });
    page.btShowRegisterList->click();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(list.tblClone(o62Shareholders).RecordCount(), before);
    EXPECT_EQ(list.tblClone(o62RegisterList).RecordCount(), 1);
    // The same id shows that the deleted row itself came back, not a new shareholder in its place.
    // The reference taken before the click is still used, so the list object must survive the
    // cancel.
    EXPECT_EQ(list.tblClone(o62Shareholders).FieldByName(QStringLiteral("ol_shareholder_id")).AsInteger(), holder);
    // The hook is static and its lambda holds references to locals of this test, so it must not
    // stay set after the test returns.
    TFrameRegisterOfShareholders::SetEditorShownHook(nullptr);
}

TEST_F(RegisterOfShareholdersPageTest, TheSecondVersionWantsTheFundsRulesOnEveryRestAndAnIssuerIdentity)
{
    const TransitDoc doc = AddTransitDoc(Descriptor("pg_RegisterOfShareholders2"));
    Open("pg_RegisterOfShareholders2", doc);
    SetBody("issuer_name", QStringLiteral("УК"));
    const QString identity = QStringLiteral("Должны быть заполнены либо поле «Код ФСФР», либо поле «ОГРН»");
    // An issuer name alone does not identify the issuer. The OGRN by itself then satisfies the
    // rule, with the other code still unset.
    EXPECT_TRUE(Check().contains(identity));
    SetBody("ogrn_code", QStringLiteral("1027700000000"));
    EXPECT_FALSE(Check().contains(identity));

    TKVBADOClientDataSet& rests = CurrentDBOrder62()->tblOrderRest();
    // Against the fund's 0001-1, the first and third rests agree and the second does not, so
    // exactly one message is expected.
    for (const char* rules : {"0001-1", "0002-2", "0001-1"}) {
        rests.Append();
        rests.FieldByName(QStringLiteral("state_regi")).SetAsString(QLatin1String(rules));
        rests.Post();
    }
    rests.First();
    rests.Next();
    SetBody("pif_reg_num", QStringLiteral("0001-1"));
    const QStringList reported = Check();
    EXPECT_EQ(reported.count(QStringLiteral("Рег. номер правил ценной бумаги блока \"Раскрытие остатка\" не совпадает "
                                            "с Рег.номером правил ПИФ формы распоряжения.")),
              1);
    // The cursor was put on the second rest before the check and must still be there: checking the
    // rests may not move the user's row.
    EXPECT_EQ(rests.FieldByName(QStringLiteral("state_regi")).AsString(), QStringLiteral("0002-2"));
    PagePicture(*m_page, QStringLiteral("pg_RegisterOfShareholders2.png"));
}

// The owner list of another document that its window still holds as the
// current one stays that window's: the page opens its own beside it and its
// closing frees only what it made, with the held list current again or not.
TEST_F(RegisterOfShareholdersPageTest, AnotherDocumentsOwnerListIsLeftToTheWindowThatHoldsIt)
{
    const TransitDoc heldDoc = AddTransitDoc(Descriptor("pg_RegisterOfShareholders"));
    const TransitDoc doc = AddTransitDoc(Descriptor("pg_RegisterOfShareholders"));
    auto held = std::make_unique<TDBOrder62>(heldDoc.docId);
    // The appended rest marks the held list, so a list emptied or reloaded by the page would show
    // in the record count at the end.
    held->tblOrderRest().Append();
    SetCurrentDBOrder62(held.get());

    // Opened while the held list is current. Closing the data clears the pointer to the page's own
    // list and does not set the held one back.
    Open("pg_RegisterOfShareholders", doc).CloseData();
    EXPECT_EQ(CurrentDBOrder62(), nullptr);
    m_page.reset();

    // The holder makes its list current again while the page is open.
    SetCurrentDBOrder62(held.get());
    Open("pg_RegisterOfShareholders", doc);
    ASSERT_NE(CurrentDBOrder62(), nullptr);
    EXPECT_NE(CurrentDBOrder62(), held.get());
    EXPECT_EQ(CurrentDBOrder62()->DocId(), doc.docId);
    // The current list is no longer the page's own when the page is destroyed, so the page has to
    // free the list it made and not whichever one is current.
    SetCurrentDBOrder62(held.get());
    m_page.reset();
    EXPECT_EQ(CurrentDBOrder62(), held.get());
    EXPECT_EQ(held->DocId(), heldDoc.docId);
    EXPECT_EQ(held->tblOrderRest().RecordCount(), 1);
    // The held list belongs to the unique_ptr; left current, it would be deleted a second time in
    // TearDown.
    SetCurrentDBOrder62(nullptr);
}

TEST_F(RegisterOfShareholdersPageTest, BothPagesAreRegisteredAtStart)
{
    // The pages are looked up by the same names that order_views keeps in editor_uid, so an
    // unregistered name would leave such a descriptor without its editor.
    RegisterOwnerListPages();
    EXPECT_TRUE(OrderEditorFactoryRegistry().FindEditor(QStringLiteral("pg_RegisterOfShareholders")));
    EXPECT_TRUE(OrderEditorFactoryRegistry().FindEditor(QStringLiteral("pg_RegisterOfShareholders2")));
}

} // namespace
