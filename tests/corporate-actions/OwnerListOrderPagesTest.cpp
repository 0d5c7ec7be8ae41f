// The pages of order 62, order 63 and the notice of consent on a copy of the
// chain's database with corporate actions, notifications, their securities
// and rests of their own: the fill from the chosen corporate action, the
// clearing without one, the sub-account's lock, the checks with their texts
// and controls, what saving writes, and a reference with an apostrophe.
#include "core/MsgDialogs.h"
#include "core/data/DataSetClone.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/KVBClientDataSet.h"
#include "core/text/Bcd.h"
#include "core/settings/ParamStores.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/window/OrderEditorFactory.h"
#include "ownerlists/editor/O62OwnerList.h"
#include "ownerlists/editor/OlSummary.h"
#include "ownerlists/model/DBOrder62.h"
#include "pages/corporate-actions/CorporateActionPages.h"
#include "pages/corporate-actions/ownerlists/AsAdvicePage.h"
#include "pages/corporate-actions/ownerlists/Order62Page.h"
#include "pages/corporate-actions/ownerlists/Order63Page.h"
#include "pages/corporate-actions/ownerlists/OwnerListOrderPages.h"

#include "../pages/OrderPageTestSupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTableWidget>

#include <memory>

namespace {

// These numbers choose the kind of order that AddEditOrder creates. The page identifiers such as
// "62_01" are passed to Open separately, so a test has to pair the right number with the right
// page itself.
constexpr int kOrder62 = 503;
constexpr int kOrder63 = 533;
constexpr int kConsentNotice = 202;

// A test creates its order, opens a page over it with Open, types into the page's edits and then
// reads the result from the page's dataset, from the database or from the recorded messages. All
// pages of one test share the same parameter store and message recorder, so what an earlier page
// left there is still present when the next one opens.
class OwnerListOrderPagesTest : public OrderPageTest
{
protected:
    void SetUp() override
    {
        OrderPageTest::SetUp();
        // A skip or a fatal failure inside the base SetUp only returns from that function, not
        // from this one. Without this test the inserts below would run even though the base has
        // given up on its preparation.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Accounts of the groups LACP and HHHH and of none; the corporate
        // action CA-63 (list type VOLU) with a notification naming SEC063
        // and a declared rest of it on the LACP account; CA-MAND of list type MAND.
        Exec(QStringLiteral(
            "insert into account_types (account_type, description, in_use) values ('ML', 'Счет ЛА', 'Y'), "
            "('HH', 'Счет НН', 'Y'), ('OT', 'Прочий', 'Y') on conflict do nothing;"
            "insert into account_type_groups (code, item_name) select g, g from (values ('LACP'), ('HHHH')) v(g) "
            "where not exists (select 1 from account_type_groups where code = v.g);"
            "insert into rmm_depo_acc_type_group (type_code, type_group_code, in_use) values ('ML', 'LACP', 'Y'), "
            "('HH', 'HHHH', 'Y');"
            "insert into persons (person_code, short_name, is_deponent, is_client, is_entrustor) values "
            "('MC0001200000', 'Участник', 'Y', 'N', 'N') on conflict do nothing;"
            "insert into accounts (account_code, account_type, person_code) values ('ML0000000001', 'ML', "
            "'MC0001200000'), ('HH0000000001', 'HH', 'MC0001200000'), ('OT0000000001', 'OT', 'MC0001200000');"
            "insert into sections (person_code, account_code, section_code) values ('MC0001200000', 'HH0000000001', "
            "'00000000000000001');"
            "insert into partad_dicts (partad_dict_id, kvb_code, partad_code, display_value, partad_name, "
            "display_order, in_use, schema_type, version, fixed_name, base_kvb_code) select v.dict, v.code, v.code, "
            "v.name, v.name, 1, 'Y', 'PARTAD', 'FRD_11_01', 'Y', 'N' from (values ('EVNT', 'J63A', 'Раскрытие'), "
            "('EVNT', 'J64B', 'Другое'), ('MESF', 'NEWM', 'Новый список'), ('MESF', 'AMND', 'Изменения'), ('INFR', "
            "'VOLU', 'Добровольное'), ('INFR', 'MAND', 'Обязательное')) v(dict, code, name) where not exists (select "
            "from partad_dicts where partad_dict_id = v.dict and kvb_code = v.code)"));
        caDoc = AddDoc(QStringLiteral("CORPACT"), QStringLiteral("OLPROGRESS"), QStringLiteral("KD-1"));
        // The corp_action_id is fixed at 9001 so that tests can name it, while the document number
        // comes from the database. The time 10:30 matters for order 63, whose check treats a date
        // without time differently from a wrong time. USD differs from the ruble that the page
        // returns to when the reference is unknown.
        Exec(QStringLiteral("insert into ol_corp_actions (corp_action_id, doc_id, reference, corp_action_code, fixing_dat, "
                            "issuer_cod, issuer_nam, r_d_code, currency_code) values (9001, %1, 'CA-63', 'J63A', "
                            "timestamp '2026-11-15 10:30:00', 'ISS063', 'АО Эмитент', 'VOLU', 'USD')")
                 .arg(caDoc));
        adviceDoc = AddDoc(QStringLiteral("OLADVICE"), QStringLiteral("RCVD"), QStringLiteral("UV-7"));
        // The notification and the rest both hang on corporate action 9001. The notification's
        // document number UV-7 is what order 62 takes as its out_doc_num, and the single rest is
        // what gives the pages the account ML0000000001 and the security SEC063.
        Exec(QStringLiteral("insert into ol_advice (doc_id, corp_action_id, reference, c_t_code) values (%1, 9001, "
                            "'CA-63', 'NEW');"
                            "insert into ol_advice_secur (doc_id, ol_secur_id, security_c) values (%1, 9001, 'SEC063');"
                            "insert into ol_corp_action_rests (ol_carest_id, corp_action_id, rest_type, depo_acc_c, "
                            "security_c, rest) values (9001, 9001, '1', 'ML0000000001', 'SEC063', '100')")
                 .arg(adviceDoc));
        const int mandDoc = AddDoc(QStringLiteral("CORPACT"), QStringLiteral("OLPROGRESS"), QStringLiteral("KD-2"));
        // CA-MAND is left without a notification, an issuer and rests. Moving an order from CA-63
        // to it therefore leaves SEC063 without a counterpart, which the question about removed
        // securities depends on.
        Exec(QStringLiteral("insert into ol_corp_actions (corp_action_id, doc_id, reference, corp_action_code, "
                            "fixing_dat, r_d_code) values (9002, %1, 'CA-MAND', 'J63A', timestamp '2026-11-15', 'MAND')")
                 .arg(mandDoc));
    }

    // Returns the doc_id the database generated, so the dependent rows can be tied to it. The
    // three-argument arg() fills the places by their numbers and not by their position in the
    // text, so the status reaches '%2' although '%3' stands before it. The fixed date 20 November
    // 2026 reappears in the warning about new notifications.
    int AddDoc(const QString& type, const QString& status, const QString& number)
    {
        return Scalar(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, keep_status, "
                                     "doc_read, user_created) values (timestamp '2026-11-20 10:00:00', '%1', '%3', "
                                     "'%2', 'WORK', 'N', 'Y') returning doc_id")
                          .arg(type, status, number))
            .toInt();
    }

    // Opens a page the way the tests need it: parameters first, then the store is attached, the
    // order's body is loaded, defaults and checks are set, and the page is told it is showing. It
    // builds the concrete page class directly, so the caller can reach its edits. The page keeps a
    // plain pointer to the fixture's store and must not outlive the fixture.
    template <class Page>
    std::unique_ptr<Page> Open(const QString& id, int docId, bool readOnly = false)
    {
        // The four values are written anew on each opening, so a read-only opening does not leak
        // into the next one. Other entries, such as the CorpActionID that order 62 puts there, are
        // not reset here.
        params.SetPBNI(QStringLiteral("DocID"), docId);
        params.SetPBNB(QStringLiteral("ReadOnly"), readOnly);
        params.SetPBNB(QStringLiteral("SetDefaultValue"), true);
        params.SetPBNS(QStringLiteral("Initiator"), QStringLiteral("MC0001200000"));
        auto page = std::make_unique<Page>(OwnerListOrderDescription(id));
        page->DocParamStore = &params;
        page->PageIndex = 1;
        page->OpenBodyOrder(docId);
        page->SetDefaultValue();
        page->SetChecks();
        page->Showing();
        return page;
    }

    // Runs one complete check and returns its findings as text in the order they were reported.
    // Warnings carry the prefix "(W) ", so one comparison covers both the wording and the
    // severity. The result of SyntaxCheck itself is dropped; a test that needs it has to run these
    // steps by hand.
    QStringList Check(TfrmBaseOrderView& page, int docId)
    {
        // The checker is shared between runs, so its list is started afresh here. Otherwise a
        // warning from an earlier check in the same test would still be found after its cause is
        // gone.
        OrderSyntaxChecker().BeginChecking();
        page.SetChecks();
        page.SyntaxCheck(docId);
        QStringList found;
        for (const TErrorInfo& info : OrderSyntaxChecker().ListError())
            found << QStringLiteral("%1%2").arg(info.ErrorType() == etWarning ? QStringLiteral("(W) ") : QString(),
                                                info.Description);
        return found;
    }

    // The page as it is shown, kept where the pictures of the pages go when asked for.
    static void Picture(QWidget& page, const QString& name)
    {
        // Without the variable nothing is shown or drawn, so a test cannot count on the page being
        // visible after this call. The folder has to exist already, because saving an image does
        // not create it.
        const QString folder = qEnvironmentVariable("ZELT_SCREENSHOT_DIR");
        if (folder.isEmpty())
            return;
        page.resize(900, 520);
        page.show();
        // Lets the pending show and layout events run, so that the picture has the controls at
        // their places for the new size.
        QApplication::processEvents();
        page.grab().save(folder + QLatin1Char('/') + name);
    }

    // The value is trimmed so that padding blanks do not matter to a comparison. In Qt a null
    // string equals an empty one, which is why the tests can expect QString() for a cleared
    // column.
    static QString Field(TfrmBaseOrderView& page, const char* column)
    {
        return page.tblOrder().FieldByName(QLatin1String(column)).AsString().trimmed();
    }

    // The document of CA-63, kept because a test later registers an owner list under it. It is
    // zero until SetUp has inserted the document.
    int caDoc = 0;
    int adviceDoc = 0;
    TParamStore params;
    RecordingMessageService messages;
    // Holds a reference to the recorder above, so it must stay declared after it: members are
    // destroyed in reverse order, and the scope then ends while the recorder still exists.
    ScopedMessageService messageScope{messages};
};

TEST_F(OwnerListOrderPagesTest, ThePagesAreRegisteredUnderTheirIdentifiers)
{
    // The other tests construct their pages directly through Open, so this is the one place here
    // that goes through the registry and would notice a changed identifier.
    RegisterCorporateActionPages();
    for (const char* id : {"62_01", "63_01", "AsAdvice"})
        EXPECT_TRUE(OrderEditorFactoryRegistry().FindEditor(QLatin1String(id)) != nullptr) << id;
}

TEST_F(OwnerListOrderPagesTest, Order63IsFilledFromItsCorporateActionAndChecked)
{
    const int doc = AddEditOrder(kOrder63, QStringLiteral("N63"));
    auto page = Open<TfrmOrder63View>(QStringLiteral("63_01"), doc);
    // Typing the reference is what triggers the fill; the fields checked below are not entered by
    // the test. The account comes from the rest of CA-63, which lies on a single account in this
    // fixture.
    TypeIntoEdit(page->edReferenceKD, QStringLiteral("CA-63"));
    EXPECT_EQ(Field(*page, "corp_type_code"), QStringLiteral("J63A"));
    EXPECT_EQ(Field(*page, "issuer_code"), QStringLiteral("ISS063"));
    EXPECT_EQ(Field(*page, "issuer_name"), QStringLiteral("АО Эмитент"));
    EXPECT_EQ(Field(*page, "depo_acc_code"), QStringLiteral("ML0000000001"));
    EXPECT_EQ(page->tblOrder().FieldByName(QStringLiteral("fixing_date")).AsDateTime(),
              QDateTime(QDate(2026, 11, 15), QTime(10, 30)));
    Picture(*page, QStringLiteral("order63-page.png"));

    // The message prints the day without its time. With the stored date 15.11.2026 10:30, an order
    // dated 09:00 of that day is refused, yet the text shows the same 15.11.2026.
    const QString dateText =
        QStringLiteral("Дата фиксации 15.11.2026 не соответствует указанному референсу корпоративного действия");
    // Each statement changes one column and deliberately has no "where": the loop adds it. The
    // expected lists are complete and ordered, so an additional message fails a case just as a
    // missing one does.
    const struct
    {
        const char* what;
        QString sql;
        QStringList expected;
    } cases[] = {
        {"the corporate action's date without its time",
         QStringLiteral("update order63 set fixing_date = timestamp '2026-11-15 00:00:00'"), {}},
        {"a date differing in its time part", QStringLiteral("update order63 set fixing_date = timestamp '2026-11-15 09:00:00'"),
         {dateText}},
        {"an unknown corporate action", QStringLiteral("update order63 set reference = 'CA-NONE'"),
         {QStringLiteral("В ПО \"Талв\" не зарегистрировано корпоративное действие, указанное в поле \"Референс КД КВБ\"")}},
        {"another type", QStringLiteral("update order63 set corp_type_code = 'J64B'"),
         {QStringLiteral("Тип корпор. действия J64B Другое не соответствует указанному референсу корпоративного действия")}},
        {"a security not among the rests, notified as a share",
         QStringLiteral("update order63 set security_code = 'SEC999'"),
         {QStringLiteral("Депозитарный код ценной бумаги SEC999 не соотвествует указанному референсу корпоративного "
                         "действия"),
          QStringLiteral("Поле не допустимо к заполнению для корпоративных действий по акциям.")}},
        {"an account outside LACP", QStringLiteral("update order63 set depo_acc_code = 'OT0000000001'"),
         {QStringLiteral("\"Счет депо\" должен входить в функциональную группу 'LACP'")}},
    };
    // Saves the filled order so that it has a row in order63. The updates in the loop change an
    // existing row and would silently touch nothing if it were missing.
    page->UpdateEdit();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The valid state is restored before the case's own change, so the cases do not build on
        // each other. Here arg() applies only to this first statement; the case's statement
        // receives the document number through its own "where".
        Exec(QStringLiteral("update order63 set reference = 'CA-63', corp_type_code = 'J63A', security_code = null, "
                            "fixing_date = timestamp '2026-11-15 00:00:00', depo_acc_code = 'ML0000000001' where "
                            "doc_id = %1;")
                 .arg(doc)
             + c.sql + QStringLiteral(" where doc_id = %1").arg(doc));
        // The page has to be opened again to see what was changed behind it in the database. The
        // new page is built before the assignment frees the old one, so for a moment both exist on
        // the same document.
        page = Open<TfrmOrder63View>(QStringLiteral("63_01"), doc);
        const QStringList found = Check(*page, doc);
        EXPECT_EQ(found, c.expected) << found.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(OwnerListOrderPagesTest, TheNoticeOfConsentTakesTheCorporateActionAndGoesOnlyForVolu)
{
    const int doc = AddEditOrder(kConsentNotice, QStringLiteral("AA1"));
    // A corporate action of the wrong list type is still taken into the notice: CA-MAND leaves
    // 9002 in the dataset and is refused only by the check. An unknown reference leaves 0.
    const struct
    {
        const char* reference;
        bool valid;
        const char* text;
        int corpActionId;
    } cases[] = {
        {"CA-63", true, "", 9001},
        {"CA-MAND", false,
         "Для КД с типом списка MAND не требуется отправка Уведомления о согласии, которое отправляется только для "
         "списка типа VOLU.",
         9002},
        {"CA-NONE", false,
         "Не определен тип списка КД. Отправка Уведомления о согласии, возможна только для списка типа VOLU.", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reference);
        // Removes what the previous reference may have stored, so that each case starts with an
        // empty notice.
        Exec(QStringLiteral("delete from as_advice where doc_id = %1").arg(doc));
        auto page = Open<TfrmAsAdviceView>(QStringLiteral("AsAdvice"), doc);
        TypeIntoEdit(page->edReferenceKD, QLatin1String(c.reference));
        // The recorder keeps the messages of earlier cases too. The mark is taken after typing and
        // before the check, so only what ValidCheck shows is compared.
        const size_t before = messages.Messages().size();
        QString text;
        EXPECT_EQ(page->ValidCheck(text), c.valid);
        const QStringList shown = [&] {
            QStringList texts;
            for (size_t i = before; i < messages.Messages().size(); ++i)
                texts << messages.Messages()[i].text;
            return texts;
        }();
        // For a valid notice the expected list is empty, which means that the check must not show
        // anything at all.
        EXPECT_EQ(shown, c.valid ? QStringList() : QStringList{QString::fromUtf8(c.text)});
        EXPECT_EQ(page->tblOrder().FieldByName(QStringLiteral("corp_action_id")).AsInteger(), c.corpActionId);
        if (c.valid)
            Picture(*page, QStringLiteral("asadvice-page.png"));
    }
}

// Order 62 works on an owner list reached through the global CurrentDBOrder62, which can outlast
// the page and would otherwise pass into the next test.
class Order62PageTest : public OwnerListOrderPagesTest
{
protected:
    void TearDown() override
    {
        // Frees whatever list is still current; deleting a null pointer does nothing. A test that
        // owns its list must therefore make the current one null before it ends, or the list would
        // be freed twice. The pages are locals of the tests and are gone by now.
        delete CurrentDBOrder62();
        SetCurrentDBOrder62(nullptr);
        OwnerListOrderPagesTest::TearDown();
    }
};

TEST_F(Order62PageTest, ANewOrderIsNewmAndFollowsTheCorporateActionOfItsReference)
{
    const int doc = AddEditOrder(kOrder62, QStringLiteral("N62"));
    auto page = Open<TfrmOrder62View>(QStringLiteral("62_01"), doc);
    EXPECT_EQ(Field(*page, "message_function"), QStringLiteral("NEWM"));
    EXPECT_FALSE(page->edReferenceKD->ReadOnly());

    // One reference draws on three sources: issuer, type, list type and currency come from the
    // corporate action, UV-7 from its notification and the account from its rest. The list type is
    // then locked, since the corporate action decides it.
    TypeIntoEdit(page->edReferenceKD, QStringLiteral("CA-63"));
    EXPECT_EQ(Field(*page, "issuer_code"), QStringLiteral("ISS063"));
    EXPECT_EQ(Field(*page, "corporate_action_code"), QStringLiteral("J63A"));
    EXPECT_EQ(Field(*page, "information_indicator"), QStringLiteral("VOLU"));
    EXPECT_EQ(Field(*page, "currency_code"), QStringLiteral("USD"));
    EXPECT_EQ(Field(*page, "out_doc_num"), QStringLiteral("UV-7"));
    EXPECT_EQ(Field(*page, "account_code"), QStringLiteral("ML0000000001"));
    EXPECT_EQ(Field(*page, "corp_action_id"), QStringLiteral("9001"));
    EXPECT_EQ(params.GetPBNI(QStringLiteral("CorpActionID")), 9001);
    EXPECT_TRUE(page->edListType->ReadOnly());
    Picture(*page, QStringLiteral("order62-page.png"));

    // "Список / изменения" opens the owner-list editor over the order's list.
    int shown = 0;
    // The hook receives the editor in place of a user and answers with Rejected, so the click
    // returns without anyone closing a window. It holds references to locals of this test, and it
    // belongs to the class and not to the page, so it has to be emptied again after the click.
    TfrmOrder62View::SetEditorShownHook([&](TfrmO62_OwnerList& editor) {
        ++shown;
        EXPECT_EQ(editor.ContragC(), QStringLiteral("MC0001200000"));
        return int(QDialog::Rejected);
    });
    page->btShowRegisterList->click();
    TfrmOrder62View::SetEditorShownHook({});
    // If the editor did not open, the last recorded message is printed, as it may tell the reason.
    EXPECT_EQ(shown, 1) << (messages.Messages().empty() ? std::string() : messages.Messages().back().text.toStdString());

    // An unknown reference: the corporate action's values go, the currency is the ruble.
    TypeIntoEdit(page->edReferenceKD, QStringLiteral("CA-NONE"));
    for (const char* column : {"issuer_name", "issuer_code", "corporate_action_code", "record_date",
                               "information_indicator", "out_doc_num", "out_doc_date", "account_code"})
        EXPECT_EQ(Field(*page, column), QString()) << column;
    EXPECT_EQ(Field(*page, "currency_code"), QStringLiteral("RUB"));
    // The shared parameter uses -1 for "no corporate action", so the 9001 of the earlier choice
    // does not stay behind. With nothing to dictate it, the list type can be entered by hand
    // again.
    EXPECT_EQ(params.GetPBNI(QStringLiteral("CorpActionID")), -1);
    EXPECT_FALSE(page->edListType->ReadOnly());
}

// "Назначение" is chosen, never typed: keys leave it as it was. The types of
// corporate actions are those of the document's format: a type only another
// format's dictionaries know is not found, and the reference lookup names the
// corporate action's type as the document's format does.
TEST_F(Order62PageTest, ThePurposeIsOnlyChosenAndTheTypesAreThoseOfTheDocumentsFormat)
{
    // J63A now exists in two formats under different names, and J65C only in the format the
    // document does not use. The name ending in "формате 3" shows which row was taken, and J65C
    // must be reported as not found although its code is in the table.
    Exec(QStringLiteral(
        "insert into partad_dicts (partad_dict_id, kvb_code, partad_code, display_value, partad_name, display_order, "
        "in_use, schema_type, version, fixed_name, base_kvb_code) select 'EVNT', v.code, v.code, v.name, v.name, 1, "
        "'Y', 'PARTAD', v.version, 'Y', 'N' from (values ('J63A', 'Раскрытие в формате 3', 'FCDR_13_01'), "
        "('J65C', 'Только в формате 1', 'FRD_11_01')) v(code, name, version)"));
    const int doc = AddEditOrder(kOrder62, QStringLiteral("N62"));
    auto page = Open<TfrmOrder62View>(QStringLiteral("62_01"), doc);

    QLineEdit* purpose = page->edDestination->Edit();
    // The edit is not read-only in Qt's sense, so the keys do reach it and have to be refused one
    // by one. In an ordinary edit End and Backspace would turn NEWM into NEW, and the typed
    // letters would then give NEWAMND.
    ASSERT_FALSE(purpose->isReadOnly());
    purpose->setFocus();
    QTest::keyClick(purpose, Qt::Key_End);
    QTest::keyClick(purpose, Qt::Key_Backspace);
    QTest::keyClicks(purpose, QStringLiteral("AMND"));
    QTest::keyClick(purpose, Qt::Key_Delete);
    EXPECT_EQ(purpose->text(), QStringLiteral("NEWM"));
    EXPECT_EQ(Field(*page, "message_function"), QStringLiteral("NEWM"));

    const struct
    {
        const char* code;
        bool found;
        const char* name;
    } types[] = {{"J63A", true, "Раскрытие в формате 3"}, {"J65C", false, "Значение в справочнике не найдено"}};
    for (const auto& c : types) {
        SCOPED_TRACE(c.code);
        TypeIntoEdit(page->edTypeKD, QLatin1String(c.code));
        EXPECT_EQ(page->edTypeKD->Found(), c.found);
        EXPECT_EQ(page->edTypeKD->NameStr(), QString::fromUtf8(c.name));
    }

    TypeIntoEdit(page->edReferenceKD, QStringLiteral("CA-63"));
    ASSERT_TRUE(page->edReferenceKD->Found());
    // Checked with an assertion that ends the test, because the next statement reads through this
    // pointer.
    ASSERT_NE(page->edReferenceKD->DictionarySQL(), nullptr);
    EXPECT_EQ(page->edReferenceKD->DictionarySQL()->FieldByName(QStringLiteral("display_value")).AsString(),
              QStringLiteral("Раскрытие в формате 3"));
}

TEST_F(Order62PageTest, TheSubAccountIsClearedAndLockedOutsideHHHH)
{
    const int doc = AddEditOrder(kOrder62, QStringLiteral("N62"));
    auto page = Open<TfrmOrder62View>(QStringLiteral("62_01"), doc);
    // HH0000000001 is in the group HHHH and owns the section typed next, so the sub-account is
    // open for input.
    TypeIntoEdit(page->edDepoAcc1, QStringLiteral("HH0000000001"));
    EXPECT_FALSE(page->edDepoSectionCode->ReadOnly());
    TypeIntoEdit(page->edDepoSectionCode, QStringLiteral("00000000000000001"));
    EXPECT_EQ(Field(*page, "section_code"), QStringLiteral("00000000000000001"));
    // The new account is in no group. The section belonged to the previous account, so it must be
    // cleared as well as locked; a lock alone would keep it in the order with no way to remove it.
    TypeIntoEdit(page->edDepoAcc1, QStringLiteral("OT0000000001"));
    EXPECT_TRUE(page->edDepoSectionCode->ReadOnly());
    EXPECT_EQ(Field(*page, "section_code"), QString());
}

TEST_F(Order62PageTest, AReferenceWhoseCorporateActionLacksTheListsSecuritiesIsAskedAndCancelKeepsTheOldOne)
{
    const int doc = AddEditOrder(kOrder62, QStringLiteral("N62"));
    auto page = Open<TfrmOrder62View>(QStringLiteral("62_01"), doc);
    TypeIntoEdit(page->edReferenceKD, QStringLiteral("CA-63"));
    ASSERT_EQ(Field(*page, "corp_action_id"), QStringLiteral("9001"));
    // The question is about securities the list would lose, so the list has to hold some first.
    // The rest of CA-63 has put SEC063 there.
    ASSERT_FALSE(CurrentDBOrder62()->tblOrderRest().IsEmpty());
    // The answer is laid in before typing, because the question is asked while TypeIntoEdit is
    // still running.
    messages.Answer(IDCANCEL);
    const size_t before = messages.Messages().size();
    TypeIntoEdit(page->edReferenceKD, QStringLiteral("CA-MAND"));
    // Exactly one message is required before it is read by index; with none, the access below
    // would go past the end.
    ASSERT_EQ(messages.Messages().size(), before + 1);
    EXPECT_TRUE(messages.Messages()[before].text.contains(QStringLiteral("будут удалены следующие ценные бумаги и "
                                                                         "связанная с ними информация об обременении "
                                                                         "и поставке: SEC063")))
        << messages.Messages()[before].text.toStdString();
    // Cancelling has to restore the edit, the stored reference and the corporate action's id
    // together. If one of them kept the new value, the order would mix two corporate actions.
    EXPECT_EQ(page->edReferenceKD->Text(), QStringLiteral("CA-63"));
    EXPECT_EQ(Field(*page, "corporate_action_reference_kvb"), QStringLiteral("CA-63"));
    EXPECT_EQ(Field(*page, "corp_action_id"), QStringLiteral("9001"));
}

// The account chosen again keeps the list's holdings and their encumbrances;
// another account clears the encumbrances but keeps the quantity of a
// security it has a rest of.
TEST_F(Order62PageTest, TheSameAccountChosenAgainKeepsTheHoldingsAndTheirEncumbrances)
{
    // Another account of the corporate action, of a kind that leaves its
    // depository account the only one.
    Exec(QStringLiteral("insert into ol_corp_action_rests (ol_carest_id, corp_action_id, rest_type, depo_acc_c, "
                        "security_c, rest) values (9002, 9001, '1', 'OT0000000001', 'SEC063', '80')"));
    const int doc = AddEditOrder(kOrder62, QStringLiteral("N62"));
    auto page = Open<TfrmOrder62View>(QStringLiteral("62_01"), doc);
    TypeIntoEdit(page->edReferenceKD, QStringLiteral("CA-63"));
    // CA-63 now has rests on two accounts, and the test needs to start from the first: only then
    // is typing ML0000000001 below a repeated choice and OT0000000001 a real change.
    ASSERT_EQ(Field(*page, "account_code"), QStringLiteral("ML0000000001"));
    TDBOrder62* order = CurrentDBOrder62();
    ASSERT_NE(order, nullptr);
    // The holder is added to the list just created. The balance for SEC063 comes with the holder,
    // so the test edits the one existing row and does not append another.
    order->AddRegisterList(rlcAdd);
    order->AddShareholder(scAdd);
    TKVBADOClientDataSet& balances = order->tblSecBalances();
    ASSERT_EQ(balances.RecordCount(), 1);
    balances.Edit();
    // 60 equals neither rest, 100 on the first account nor 80 on the second. If the page filled
    // the balance again from either of them, the comparison would show it.
    balances.FieldByName(QStringLiteral("total_quantity")).SetValue(QStringLiteral("60"));
    balances.Post();
    TKVBADOClientDataSet& blocked = order->tbl(o62Blocked);
    blocked.Append();
    blocked.FieldByName(QStringLiteral("ol_blocked_id")).SetValue(TDBOrder62::NewId(o62Blocked));
    // The encumbrance is tied to its balance by this id, taken from the row that was just posted.
    // Its quantity of 20 stays within the 60 held.
    blocked.FieldByName(QStringLiteral("ol_sec_balance_id")).SetValue(balances.FieldByName(QStringLiteral("ol_sec_balance_id")).Value());
    blocked.FieldByName(QStringLiteral("blocked_quantity")).SetValue(QStringLiteral("20"));
    blocked.Post();
    // Puts the holdings and the number of encumbrances into one line, such as "SEC063:60 blocked
    // 1". It walks through clones and not through the datasets edited above. Passing the quantity
    // through TBcd compares it as a number's text, independent of how the column writes it.
    const auto list = [&] {
        QStringList rows;
        TDataSetClone& held = order->tblClone(o62SecBalances);
        for (held.First(); !held.Eof(); held.Next())
            rows << held.FieldByName(QStringLiteral("proprietary_security_code")).AsString() + QLatin1Char(':') +
                        TBcd::parse(held.FieldByName(QStringLiteral("total_quantity")).AsString()).toString();
        return rows.join(QLatin1Char(',')) + QStringLiteral(" blocked ") +
               QString::number(order->tblClone(o62Blocked).RecordCount());
    };

    TypeIntoEdit(page->edDepoAcc1, QStringLiteral("ML0000000001"));
    EXPECT_EQ(list(), QStringLiteral("SEC063:60 blocked 1"));

    TypeIntoEdit(page->edDepoAcc1, QStringLiteral("OT0000000001"));
    EXPECT_EQ(list(), QStringLiteral("SEC063:60 blocked 0"));
}

TEST_F(Order62PageTest, SavingWritesTheOwnerTheUnknownIncomingNumberAndTheOnlyRest)
{
    const int doc = AddEditOrder(kOrder62, QStringLiteral("N62"));
    auto page = Open<TfrmOrder62View>(QStringLiteral("62_01"), doc);
    TypeIntoEdit(page->edReferenceKD, QStringLiteral("CA-63"));
    page->UpdateEdit();
    // concat_ws leaves out nulls, so a column that was not written shortens the string and fails
    // the comparison. The owner is the initiator given by Open, UKWN stands in in_doc_num without
    // anyone typing it, and SEC063 is the corporate action's single security.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('/', owner_code, in_doc_num, code_rest, account_code, "
                                    "corporate_action_reference_kvb) from ol_order62 where doc_id = %1")
                         .arg(doc)),
              QStringLiteral("MC0001200000/UKWN/SEC063/ML0000000001/CA-63"));
    // The aggregated text also proves the number of rows: a second row would add a comma and
    // another code, and no row would give null.
    EXPECT_EQ(Column(QStringLiteral("select string_agg(security_code, ',') from ol_order62_rest where doc_id = %1").arg(doc)),
              QStringLiteral("SEC063"));
}

TEST_F(Order62PageTest, TheCheckWarnsOfAnUnknownReferenceAndANewerNotification)
{
    const int doc = AddEditOrder(kOrder62, QStringLiteral("N62"));
    auto page = Open<TfrmOrder62View>(QStringLiteral("62_01"), doc);
    // A reference with an apostrophe is looked up as it is typed: nothing of it enters a statement.
    TypeIntoEdit(page->edReferenceKD, QStringLiteral("CA'63"));
    TypeIntoEdit(page->edAndwNum, QStringLiteral("UV'1"));
    QStringList found = Check(*page, doc);
    EXPECT_TRUE(found.contains(QStringLiteral("(W) Указан неизвестный «Референс КД КВБ». Невозможно обеспечить "
                                              "полноценную проверку распоряжения и формируемого списка.")))
        << found.join(QLatin1Char('\n')).toStdString();

    // The reference goes first because choosing CA-63 brings its own number UV-7; typed earlier,
    // UV-1 would be overwritten. The order then names UV-1 while the database holds UV-7, and the
    // warning reports UV-7 with its document's date.
    TypeIntoEdit(page->edReferenceKD, QStringLiteral("CA-63"));
    TypeIntoEdit(page->edAndwNum, QStringLiteral("UV-1"));
    found = Check(*page, doc);
    EXPECT_TRUE(found.contains(QStringLiteral("(W) Получены новые Уведомления (запросы по КД) UV-7 , 20 ноября 2026, "
                                              "проверьте список")))
        << found.join(QLatin1Char('\n')).toStdString();

    // A list of the account already registered in the corporate action: NEWM replaces it.
    Exec(QStringLiteral("insert into ol_register_list (ol_register_id, doc_id, depo_acc_c) values (9001, %1, "
                        "'ML0000000001')")
             .arg(caDoc));
    // With the number of the known notification back in place, the earlier warning must disappear
    // while the one about the replaced list appears. The absence is tested on the joined text, so
    // that no wording around the phrase can hide it.
    TypeIntoEdit(page->edAndwNum, QStringLiteral("UV-7"));
    found = Check(*page, doc);
    EXPECT_TRUE(found.contains(QStringLiteral("(W) Отправка распоряжения с назначением NEWM приведет к замене ранее "
                                              "предоставленного списка владельцев ценных бумаг по счету ML0000000001.")))
        << found.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(found.join(QLatin1Char('\n')).contains(QStringLiteral("Получены новые Уведомления")))
        << found.join(QLatin1Char('\n')).toStdString();
}

TEST_F(Order62PageTest, TheSummaryShowsTheRestsTheOtherOrdersAndIsChecked)
{
    const int doc = AddEditOrder(kOrder62, QStringLiteral("N62"));
    auto page = Open<TfrmOrder62View>(QStringLiteral("62_01"), doc);
    TfrmOlSummary& summary = *page->frmOlSummary;
    // Nothing to disclose yet: the check only warns of it, on the page.
    QStringList found = Check(*page, doc);
    EXPECT_TRUE(found.contains(QStringLiteral("(W) В блоке \"Раскрытие остатка\" необходимо указать ценные бумаги, по "
                                              "которым формируется список")))
        << found.join(QLatin1Char('\n')).toStdString();

    // The corporate action's rest of the account is the summary's row, to be edited by hand.
    TypeIntoEdit(page->edReferenceKD, QStringLiteral("CA-63"));
    // Typing the reference alone refreshes the summary. While the order is a new list, the panel
    // of other orders stays hidden; isHidden is asked because isVisible would be false anyway on a
    // page that was not shown.
    EXPECT_EQ(summary.grid->model()->rowCount(), 1);
    EXPECT_FALSE(summary.ViewOnly());
    EXPECT_EQ(summary.Destination(), o62dNew);
    EXPECT_TRUE(summary.pOtherOrder->isHidden());

    // An executed order of the corporate action: a change shows it with what
    // it disclosed, and the summary's columns of a change.
    const int other = AddEditOrder(kOrder62, QStringLiteral("O-62"));
    // The other order has to be executed, on the same corporate action and with its own rest row,
    // before the purpose is changed, since that change is what gathers it. The rest's id is placed
    // 1000 above the highest one present to keep clear of existing rows. The 40 in "added" is what
    // the summary must show.
    Exec(QStringLiteral("update documents set doc_status = 'EXECUTE' where doc_id = %1;"
                        "insert into securities (security_c, short_name, isactive) select 'SEC063', 'Бумага 63', 'Y' "
                        "where not exists (select 1 from securities where security_c = 'SEC063');"
                        "insert into ol_order62 (doc_id, corp_action_id, account_code, message_function) values (%1, "
                        "9001, 'ML0000000001', 'NEWM');"
                        "insert into ol_order62_rest (ol_order62_rest_id, doc_id, security_code, rest, added, deleted) "
                        "values ((select coalesce(max(ol_order62_rest_id), 0) + 1000 from ol_order62_rest), %1, "
                        "'SEC063', '100', '40', '0')")
             .arg(other));
    TypeIntoEdit(page->edDestination, QStringLiteral("AMND"));
    // The purpose is normally picked in a dialog, so the test makes the call that follows such a
    // choice. The summary then changes from o62dNew to o62dChange and collects the other orders.
    page->DestinationChosen(ccAfterDialog);
    EXPECT_EQ(summary.Destination(), o62dChange);
    QStringList orders;
    for (const TfrmOlSummary::TOrderRow& row : summary.tbOrder())
        orders << row.docInfo + QLatin1Char(':') + row.messageFunction + QLatin1Char(':') + row.add;
    EXPECT_TRUE(orders.contains(QStringLiteral("№ O-62 от 01.12.2026:NEWM:40"))) << orders.join(QLatin1Char('\n')).toStdString();
    // isVisibleTo answers whether the panel would be seen if the page were shown. That keeps the
    // result the same whether or not pictures were asked for.
    EXPECT_TRUE(summary.pOtherOrder->isVisibleTo(page.get()));
    Picture(*page, QStringLiteral("order62-page-summary.png"));

    // More disclosed than the account holds: the summary's error, with the account and the record date.
    TDataSet& rests = CurrentDBOrder62()->tblOrderRest();
    rests.First();
    rests.Edit();
    rests.FieldByName(QStringLiteral("total")).SetAsString(QStringLiteral("-5"));
    rests.Post();
    OrderSyntaxChecker().BeginChecking();
    page->SetChecks();
    // The steps of Check are repeated here because this case needs the returned severity as well:
    // the overdrawn total must be an error and not just a warning.
    EXPECT_EQ(page->SyntaxCheck(doc), etError);
    found.clear();
    for (const TErrorInfo& info : OrderSyntaxChecker().ListError())
        found << info.Description;
    const QString all = found.join(QLatin1Char('\n'));
    EXPECT_TRUE(all.contains(QStringLiteral("Превышен остаток ценных бумаг SEC063")) &&
                all.contains(QStringLiteral("на междепозитарном счете депо ML0000000001 по состоянию на 15.11.2026")))
        << all.toStdString();
}

// The owner list of another document that its window still holds as the
// current one stays that window's: the page opens its own beside it, leaves
// it alone while the holder makes another current, and on closing frees only
// what it made. The holder then frees its own list itself.
TEST_F(Order62PageTest, AnotherDocumentsOwnerListIsLeftToTheWindowThatHoldsIt)
{
    const int heldDoc = AddEditOrder(kOrder62, QStringLiteral("H62"));
    const int doc = AddEditOrder(kOrder62, QStringLiteral("N62"));
    // The test plays the other window and owns this list; SetCurrentDBOrder62 is given only the
    // bare pointer. The appended row is never posted, so it exists nowhere but in memory and would
    // be lost if the page reloaded or emptied the list.
    auto held = std::make_unique<TDBOrder62>(heldDoc);
    held->tblOrderRest().Append();
    SetCurrentDBOrder62(held.get());
    {
        auto page = Open<TfrmOrder62View>(QStringLiteral("62_01"), doc);
        ASSERT_NE(CurrentDBOrder62(), nullptr);
        EXPECT_NE(CurrentDBOrder62(), held.get());
        EXPECT_EQ(CurrentDBOrder62()->DocId(), doc);
        // The held list is whole: its document and its unsaved row are there.
        EXPECT_EQ(held->DocId(), heldDoc);
        EXPECT_EQ(held->tblOrderRest().RecordCount(), 1);

        // The holder makes its list current again while the page is open:
        // the page's closing leaves it current.
        SetCurrentDBOrder62(held.get());
        // The page is closed while a list it did not make is current. It must not take the current
        // list for its own; the destructor at the end of the block then has to leave it alone too.
        page->CloseData();
        EXPECT_EQ(CurrentDBOrder62(), held.get());
    }
    EXPECT_EQ(CurrentDBOrder62(), held.get());
    EXPECT_EQ(held->DocId(), heldDoc);
    EXPECT_EQ(held->tblOrderRest().RecordCount(), 1);

    // A page that opens the held list's own document works on it and leaves it
    // to its holder when it closes.
    {
        // Here the documents match, so the page must reuse the held list, unsaved row included,
        // and not make a second one for the same order.
        auto page = Open<TfrmOrder62View>(QStringLiteral("62_01"), heldDoc);
        EXPECT_EQ(CurrentDBOrder62(), held.get());
    }
    EXPECT_EQ(CurrentDBOrder62(), held.get());
    // The current pointer is cleared before the list is freed. TearDown deletes whatever is
    // current, and a pointer left here would be deleted a second time.
    SetCurrentDBOrder62(nullptr);
    held.reset();
}

TEST_F(Order62PageTest, TheSummaryOfADocumentOnlyLookedAtCannotBeChanged)
{
    const int doc = AddEditOrder(kOrder62, QStringLiteral("N62"));
    // The order is stored beforehand with the purpose AMND, because a page opened for reading has
    // to show a saved one. Finding o62dChange below also shows that the defaults set by Open do
    // not turn a stored purpose into NEWM.
    Exec(QStringLiteral("insert into ol_order62 (doc_id, corp_action_id, corporate_action_reference_kvb, account_code, "
                        "message_function) values (%1, 9001, 'CA-63', 'ML0000000001', 'AMND')")
             .arg(doc));
    auto page = Open<TfrmOrder62View>(QStringLiteral("62_01"), doc, true);
    EXPECT_TRUE(page->frmOlSummary->ViewOnly());
    EXPECT_TRUE(page->frmOlSummary->OnlyRead());
    EXPECT_EQ(page->frmOlSummary->Destination(), o62dChange);
    // Only looked at: the other orders are not gathered.
    EXPECT_TRUE(page->frmOlSummary->pOtherOrder->isHidden());
}

} // namespace
