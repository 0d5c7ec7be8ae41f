// The instruction-to-deliver pages ("pg_InstToDeliver2", "Pg_InstToDeliver3")
// on a copy of the chain's database: a new document's one body row and its
// default, the check with the parties, the bases and the pairs, a security
// chosen again leaving the body as it was, the later formats' issuer and
// fund block, and codes with an apostrophe that find nothing and break nothing.
#include "pages/transit/instruction/InstToDeliverPage.h"
#include "pages/transit/instruction/InstToDeliverPages.h"
#include "pages/transit/instruction/InstToDeliverOwners.h"
#include "ownerlists/editor/BlockTypeListFrame.h"
#include "ownerlists/editor/BlockTypeVer12_02Form.h"
#include "ownerlists/editor/BlockTypeVer13_01Form.h"

#include "core/data/KVBBatchQuery.h"
#include "core/text/MiscUtil.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/frames/BasedInfo.h"
#include "editing/frames/TranzitHeaderParams.h"
#include "editing/window/OrderViewList.h"

#include "RegistrarPageTestSupport.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include "PagePicture.h"

#include <gtest/gtest.h>

namespace {

// Documents for both the second and the third page are added under this descriptor; the fixtures
// further down pass other numbers for their own pages.
constexpr int kInstructionDescriptor = 139;

// Holds what the instruction tests share: opening a page, running its check and adding a security.
// The V02 and V02_2 fixtures derive from it for Checked and AddSecurity, but open their pages
// through helpers of their own because the page classes differ.
class InstToDeliverPageTest : public RegistrarPageTest
{
protected:
    // One page class serves both form ids: the id picks the description and the version is passed
    // as a parameter. The parameters must be complete before OpenBodyOrder. The page keeps a
    // pointer to the fixture's params, so a later Open also changes what an earlier page reads.
    std::unique_ptr<TfrmTrzt_PgInstToDeliver2> Open(const TransitDoc& doc, const char* id = "pg_InstToDeliver2",
                                                     const char* version = kVersion)
    {
        // Params(doc) fills the store for the document first; the version is then overwritten with
        // the one the test asked for.
        Params(doc).SetPBNS(QStringLiteral("Version"), QString::fromLatin1(version));
        params.SetPBNS(QStringLiteral("OrderType"), QStringLiteral("4RESTR01"));
        // The edit window asks a new document for its defaults.
        params.SetPBNB(QStringLiteral("SetDefaultValue"), true);
        auto page = std::make_unique<TfrmTrzt_PgInstToDeliver2>(InstToDeliverDescription(QString::fromLatin1(id)));
        page->DocParamStore = &params;
        page->PageIndex = 1;
        page->OpenBodyOrder(doc.docId);
        return page;
    }

    QStringList Checked(TfrmTrzt_PgInstToDeliver2& page, int docId)
    {
        // Begins a new check before the page adds its findings, so that tests which call this
        // twice can compare the report before and after an edit.
        OrderSyntaxChecker().BeginChecking();
        page.SyntaxCheck(docId);
        return Reported();
    }

    // A security of the registrar's issuer, with its attributes.
    void AddSecurity(const char* code)
    {
        // The issuer is shared by every security added here, so a second call has to tolerate the
        // existing row. The security insert has no such clause and needs a code that is not yet in
        // the table.
        Exec(QStringLiteral("insert into issuers (person_code, short_name, name, fcsm_code) values ('ISS1', 'Эмитент', "
                            "'АО Эмитент', 'F-1') on conflict do nothing"));
        // The link to REG1 is what lets a test find this issuer through the receiver. The
        // registration number, kind and face value are the values later expected in the body and
        // in the memo.
        Exec(QStringLiteral("insert into securities (security_c, short_name, issuer_code, registrator_code, issue_type, "
                            "state_regi, face_value, face_currency, isin_code) values ('%1', 'Акция', 'ISS1', 'REG1', "
                            "'SHAR', '1-01-00001-A', 10, 'RUB', 'RU0000000001')")
                 .arg(QLatin1String(code)));
    }
};

TEST_F(InstToDeliverPageTest, ANewDocumentGetsOneBodyRowWithItsDefaultAndKeepsItOnceSaved)
{
    const TransitDoc doc = AddTransitDoc(kInstructionDescriptor);
    {
        // The inner scopes destroy the first page before the second opens, so the second can only
        // find the row that UpdateEdit stored.
        auto page = Open(doc);
        EXPECT_EQ(page->TabName, QStringLiteral("Передаточное распоряжение"));
        TKVBBatchQuery& body = page->tblOrder();
        ASSERT_EQ(body.RecordCount(), 1);
        EXPECT_EQ(body.FieldByName(QStringLiteral("tranzit_doc_id")).AsInteger(), doc.tranzitId);
        // The default is the text "No", not an empty field, and the check box has to show it as
        // unticked.
        EXPECT_EQ(body.FieldByName(QStringLiteral("block_indicator")).AsString(), QStringLiteral("No"));
        EXPECT_FALSE(page->cbBlockIndicator->isChecked());
        PagePicture(*page, QStringLiteral("insttodeliver2-new.png"), QSize(1000, 1400));
        page->UpdateEdit();
    }
    {
        auto page = Open(doc);
        // Open asks for defaults again, yet the stored row must be used and no second one added.
        EXPECT_EQ(page->tblOrder().RecordCount(), 1);
    }
    // Counted in the table itself, since the page's dataset would not show a duplicate that its
    // own query leaves out.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from pg_InstToDeliver where tranzit_doc_id = %1").arg(doc.tranzitId))
                  .toInt(),
              1);
}

TEST_F(InstToDeliverPageTest, TheCheckReportsTheBasisThePartiesDocumentsAndTheHalfFilledPairs)
{
    const TransitDoc doc = AddTransitDoc(kInstructionDescriptor);
    auto page = Open(doc);
    // Two pairs are left half filled: an amount of 100 with no currency, and a numerator of 1 with
    // no denominator. Each missing partner has to be reported by its caption.
    TypeIntoEdit(page->DBSum, QStringLiteral("100"));
    TypeIntoEdit(page->edNumerator, QStringLiteral("1"));
    // The pairs are painted while one of them holds text.
    EXPECT_TRUE(page->edCurrency->Required());
    const QStringList reported = Checked(*page, doc.docId);
    for (const char* text : {"Должно быть заполнено хотя бы одно \"Основание\"",
                             "Обязательное поле \"Валюта\" должно быть заполнено",
                             "Обязательное поле \"Др.часть (знаменатель)\" должно быть заполнено",
                             "Для лица передающего ценные бумаги необходимо указать как минимум 1 регистрационный документ",
                             "Для лица принимающего ценные бумаги необходимо указать как минимум 1 регистрационный документ"})
        EXPECT_TRUE(reported.join(QLatin1Char('\n')).contains(QString::fromUtf8(text)))
            << text << "\n" << reported.join(QLatin1Char('\n')).toStdString();
    // The indicator is still at its default "No", so nothing may be said about encumbrances.
    EXPECT_FALSE(reported.join(QLatin1Char('\n')).contains(QStringLiteral("обремененных")));
    EXPECT_EQ(OrderSyntaxChecker().CheckResult(), etError);
}

TEST_F(InstToDeliverPageTest, ASecurityChosenFillsTheBodyAndChosenAgainLeavesItUnchanged)
{
    AddSecurity("SEC1");
    const TransitDoc doc = AddTransitDoc(kInstructionDescriptor);
    auto page = Open(doc);
    // SetText only puts the code into the edit; SecurityChosen then looks the security up and
    // copies its attributes into the body and the memo.
    page->ceSecurity->SetText(QStringLiteral("SEC1"));
    page->SecurityChosen();
    TKVBBatchQuery& body = page->tblOrder();
    EXPECT_EQ(body.FieldByName(QStringLiteral("state_reg_num")).AsString(), QStringLiteral("1-01-00001-A"));
    EXPECT_EQ(body.FieldByName(QStringLiteral("security_type")).AsString(), QStringLiteral("SHAR"));
    // Only the start and the end of the memo are compared, so the text between them may vary.
    EXPECT_TRUE(page->mmSecurity->toPlainText().startsWith(QStringLiteral("Вид ЦБ: SHAR; Категория ЦБ: ")))
        << page->mmSecurity->toPlainText().toStdString();
    // The face value stored as 10 is shown with three decimals, followed by the currency in
    // brackets.
    EXPECT_TRUE(page->mmSecurity->toPlainText().endsWith(QStringLiteral("Номинал: 10.000 (RUB)")))
        << page->mmSecurity->toPlainText().toStdString();
    page->UpdateEdit();
    auto again = Open(doc);
    again->ceSecurity->SetText(QStringLiteral("SEC1"));
    again->SecurityChosen();
    // The same security brings the same values, so choosing it again must leave both the dataset
    // and the page unmodified; otherwise merely confirming a choice would count as an edit.
    EXPECT_FALSE(again->tblOrder().Modified());
    EXPECT_FALSE(again->IsModified());
}

TEST_F(InstToDeliverPageTest, ASecurityOfTheCentralDepositorysKindIsRefusedAndAnEmptyOneIsNotChecked)
{
    AddSecurity("SEC2");
    // The start date lies in the past, so the kind is already in force when the check compares it
    // with the current date.
    Exec(QStringLiteral("update securities set type_nd = 'КВБД', date_begin_nd = date '2020-01-01' where security_c = 'SEC2'"));
    const TransitDoc doc = AddTransitDoc(kInstructionDescriptor);
    auto page = Open(doc);
    const QString refusal = QStringLiteral("Тип документа 4RESTR01 не соответствует типу лицевого счета");
    // No security has been chosen yet, so the rule has nothing to judge and must stay silent.
    EXPECT_FALSE(Checked(*page, doc.docId).join(QLatin1Char('\n')).contains(refusal));
    page->ceSecurity->SetText(QStringLiteral("SEC2"));
    page->SecurityChosen();
    const QString text = Checked(*page, doc.docId).join(QLatin1Char('\n'));
    // The message carries the document type set by Open and the code of the security, which shows
    // that both values reached the check.
    EXPECT_TRUE(text.contains(refusal + QStringLiteral(" номинального держателя в реестре на текущую дату (поля «Тип НД» "
                                                       "и «Дата вступления в силу типа НД» ценной бумаги с кодом SEC2")))
        << text.toStdString();
}

TEST_F(InstToDeliverPageTest, TheReceiversIssuersComeWithThoseOfItsTransferAgentContractMarkedYes)
{
    AddSecurity("SEC1");
    // REG1 gets issuers from two sources: F-1 through the security added above, and TA-1 through
    // this row marked as in use. The list has to merge them and tell them apart by the ta_doc
    // column.
    Exec(QStringLiteral("insert into ta_issuers (person_code, fcsm_code, issuer_full_name, in_use) values ('REG1', "
                        "'TA-1', 'УК по договору', 'Y')"));
    const TransitDoc doc = AddTransitDoc(kInstructionDescriptor);
    params.SetPBNS(QStringLiteral("Receiver"), QStringLiteral("REG1"));
    auto page = Open(doc);
    // Entered is raised by hand, as if the user had stepped into the edit, before its dictionary
    // is opened for the current receiver.
    emit page->ceIssuerCode->Entered();
    page->ceIssuerCode->DictionarySQLOpen();
    TDataSet* issuers = page->ceIssuerCode->DictionarySQL();
    ASSERT_NE(issuers, nullptr);
    ASSERT_TRUE(issuers->Active());
    QStringList rows;
    for (issuers->First(); !issuers->Eof(); issuers->Next())
        rows << issuers->FieldByName(QStringLiteral("fcsm_code")).AsString() + QLatin1Char('|')
                    + issuers->FieldByName(QStringLiteral("ta_doc")).AsString();
    // Sorted so that the comparison does not depend on the order in which the query returns the
    // rows.
    rows.sort();
    EXPECT_EQ(rows, (QStringList{QStringLiteral("F-1|Нет"), QStringLiteral("TA-1|Да")}));
}

TEST_F(InstToDeliverPageTest, TheQuantitiesAndTheAmountSwallowTheMinus)
{
    const TransitDoc doc = AddTransitDoc(kInstructionDescriptor);
    auto page = Open(doc);
    for (const char* name : {"edQuantityBCD", "edNumerator", "edDenominator", "DBSum"}) {
        auto* edit = page->Control<QLineEdit>(QString::fromLatin1(name));
        ASSERT_NE(edit, nullptr) << name;
        edit->setFocus();
        // Real key presses are sent because the minus has to be dropped while typing: "-15" leaves
        // "15". Setting the text directly would not go through the keyboard handling.
        QTest::keyClicks(edit, QStringLiteral("-15"));
        EXPECT_EQ(edit->text(), QStringLiteral("15")) << name;
    }
    // An amount asks for its currency.
    EXPECT_TRUE(page->edCurrency->Required());
}

TEST_F(InstToDeliverPageTest, UnderATransferAgentContractAnIssuerNotListedIsRefusedWithinTheLength)
{
    const TransitDoc doc = AddTransitDoc(kInstructionDescriptor);
    auto page = Open(doc);
    // The header page as the edit window holds it, with what it published.
    TfrmBaseOrderView header;
    header.UID = QStringLiteral("trz_stnd");
    TOrderViewList pages;
    pages.Add(&header);
    pages.Add(page.get());
    page->BodyList = &pages;
    TKVBBatchQuery& body = page->tblOrder();
    body.FieldByName(QStringLiteral("issuer_code")).SetAsString(QStringLiteral("F-9"));
    page->ceIssuerCode->SetText(QStringLiteral("F-9"));
    // The name alone, at 300 characters, is longer than the 255 allowed for the whole message. It
    // therefore has to be shortened, while the tail with the issuer's code and the registrar must
    // survive in full.
    body.FieldByName(QStringLiteral("issuer_name")).SetAsString(QString(300, QChar(0x0416)));
    const QString tail = QStringLiteral("(код ФСФР F-9) не входит в список допустимых для Регистратора REG'1 при ЭДО "
                                        "через КВБ как трансфер-агента.");
    // The same page is checked without and with the contract, so the flag is the only thing that
    // changes: no refusal at first, exactly one afterwards.
    for (const bool contract : {false, true}) {
        SCOPED_TRACE(contract);
        // Published while the page is open; the page reads the store through its pointer, so the
        // next check sees the new values. The apostrophe in REG'1 must neither break the lookup
        // nor be changed in the message.
        PublishTranzitHeader(params, {contract, QDate(2026, 12, 1), QStringLiteral("REG'1")});
        const QStringList found = Checked(*page, doc.docId).filter(tail);
        ASSERT_EQ(found.size(), contract ? 1 : 0);
        if (!contract)
            continue;
        // Cuts off the " @" suffix that Reported() adds, so only the message itself is measured
        // against the limit.
        const QString text = found.first().section(QStringLiteral(" @"), 0, 0);
        EXPECT_LE(text.size(), 255);
        EXPECT_TRUE(text.startsWith(QStringLiteral("Эмитент ЖЖЖ"))) << text.toStdString();
        EXPECT_TRUE(text.endsWith(tail));
    }
}

TEST_F(InstToDeliverPageTest, CodesWithAnApostropheFindNothingAndBreakNothing)
{
    AddSecurity("SEC1");
    const TransitDoc doc = AddTransitDoc(kInstructionDescriptor);
    // Pasted unescaped between quotes, this value would read 'REG1' or ''='', a condition that is
    // true for every row. AddSecurity has stored an issuer that such a query would return.
    params.SetPBNS(QStringLiteral("Receiver"), QStringLiteral("REG1' or ''='"));
    auto page = Open(doc, "Pg_InstToDeliver3", "FCDR_13_01");
    // Set again after opening, so the dictionary queries below use this receiver whatever Open has
    // written to the store.
    params.SetPBNS(QStringLiteral("Receiver"), QStringLiteral("REG1' or ''='"));
    for (TDBCodeEdit* edit : {page->ceIssuerCode, page->ceIssCodeFCDR13}) {
        emit edit->Entered();
        edit->DictionarySQLOpen();
        ASSERT_NE(edit->DictionarySQL(), nullptr);
        // An active dataset shows that the query ran without a syntax error, and the empty result
        // shows that the code was compared as plain text.
        ASSERT_TRUE(edit->DictionarySQL()->Active()) << edit->objectName().toStdString();
        EXPECT_EQ(edit->DictionarySQL()->RecordCount(), 0) << edit->objectName().toStdString();
    }
    // The issuer found, the securities are those of its FCSM code: a code with an apostrophe has none.
    page->ceIssuerCode->SetText(QStringLiteral("F-1"));
    emit page->ceSecurity->Entered();
    page->ceSecurity->DictionarySQLOpen();
    ASSERT_TRUE(page->ceSecurity->DictionarySQL()->Active());
    page->ceSecurity->SetText(QStringLiteral("SEC1' or ''='"));
    page->SecurityChosen();
    // SEC1 does exist, so a registration number here would mean that the condition had matched it.
    // The count below then confirms that the row itself is still in place.
    EXPECT_EQ(page->tblOrder().FieldByName(QStringLiteral("state_reg_num")).AsString(), QString());
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from securities where security_c = 'SEC1'")).toInt(), 1);
}

TEST_F(InstToDeliverPageTest, TheLaterFormatsShowTheIssuerAndFundBlockAndCheckIt)
{
    // The block belongs to FCDR_13_01 and FCDR_17_02 but not to FCDR_2012_01. All three go through
    // the same form id, so the version alone makes the difference.
    const struct
    {
        const char* version;
        bool block;
    } cases[] = {{"FCDR_13_01", true}, {"FCDR_17_02", true}, {"FCDR_2012_01", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        const TransitDoc doc = AddTransitDoc(kInstructionDescriptor);
        auto page = Open(doc, "Pg_InstToDeliver3", c.version);
        page->OnPageEnter();
        EXPECT_EQ(page->CompanyBlock(), c.block);
        // isHidden() is used because isVisible() is also false for a child whose parent is not on
        // screen. The company and fund panels appear together, and the plain issuer panel takes
        // their place in the other format.
        EXPECT_EQ(page->Control(QStringLiteral("pnCompany"))->isHidden(), !c.block);
        EXPECT_EQ(page->Control(QStringLiteral("pnFund"))->isHidden(), !c.block);
        EXPECT_EQ(page->Control(QStringLiteral("pnIssuer"))->isHidden(), c.block);
        if (!c.block)
            continue;
        PagePicture(*page, QStringLiteral("insttodeliver3-%1.png").arg(QLatin1String(c.version)), QSize(1000, 1400));
        // A fund's name without its rules number paints both and fails.
        TypeIntoEdit(page->edPifName, QStringLiteral("ПИФ Первый"));
        EXPECT_TRUE(page->cePifRegNum->Required());
        TKVBBatchQuery& body = page->tblOrder();
        // An issuer's name without either code calls for the FCSM code or the OGRN. Writing to the
        // dataset directly sets up that state without going through the edits.
        body.FieldByName(QStringLiteral("issuer_name")).SetAsString(QStringLiteral("АО Эмитент"));
        QStringList reported = Checked(*page, doc.docId);
        const QString text = reported.join(QLatin1Char('\n'));
        EXPECT_TRUE(text.contains(QStringLiteral("Должно быть заполнено поле «Рег.номер правил»"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Должно быть заполнено поле «Код ФСФР» или «ОГРН»"))) << text.toStdString();
        // Both filled: neither is painted.
        TypeIntoEdit(page->cePifRegNum, QStringLiteral("0001-12345678"));
        EXPECT_FALSE(page->cePifRegNum->Required());
        // An OGRN alone names the issuer.
        body.FieldByName(QStringLiteral("ogrn_code")).SetAsString(QStringLiteral("1027700000001"));
        // Checked again on the same page after only the OGRN was added; the FCSM code is still
        // empty, so its absence alone must not be reported.
        reported = Checked(*page, doc.docId);
        EXPECT_FALSE(reported.join(QLatin1Char('\n')).contains(QStringLiteral("«Код ФСФР» или «ОГРН»")));
    }
}

} // namespace

namespace {

// The first version has a page class of its own, so this fixture derives from the registrar base
// and not from the one above. Its Open sets neither the order type nor the flag that asks for
// defaults.
class InstToDeliverV1PageTest : public RegistrarPageTest
{
protected:
    std::unique_ptr<TfrmTrzt_PgInstToDeliver> Open(const TransitDoc& doc)
    {
        Params(doc);
        auto page = std::make_unique<TfrmTrzt_PgInstToDeliver>(InstToDeliverDescription(QStringLiteral("pg_InstToDeliver")));
        page->DocParamStore = &params;
        page->PageIndex = 1;
        page->OpenBodyOrder(doc.docId);
        return page;
    }
};

TEST_F(InstToDeliverV1PageTest, ANewDocumentGetsOneRowAndTheSecurityIsDescribed)
{
    // Inserted here and not through AddSecurity, which belongs to the other fixture and does not
    // fill security_type.
    Exec(QStringLiteral("insert into securities (security_c, short_name, issuer_code, registrator_code, issue_type, "
                        "security_type, state_regi, face_value, face_currency) values ('SECV1', 'Акция', 'ISS1', 'REG1', "
                        "'SHAR', 'АОИ', '1-02-00002-A', 2.5, 'RUB')"));
    const TransitDoc doc = AddTransitDoc(88);
    auto page = Open(doc);
    EXPECT_EQ(page->TabName, QStringLiteral("Передаточное распоряжение"));
    EXPECT_EQ(page->TranzitDocID(), doc.tranzitId);
    ASSERT_EQ(page->tblOrder().RecordCount(), 1);
    EXPECT_EQ(page->tblOrder().FieldByName(QStringLiteral("tranzit_doc_id")).AsInteger(), doc.tranzitId);
    page->ceSecurity->SetText(QStringLiteral("SECV1"));
    // Loading comes first: it fetches the attributes that ShowSecurityInfo then writes into the
    // memo.
    page->LoadSecurityAttributes();
    page->ShowSecurityInfo();
    const QString memo = page->mmSecurity->toPlainText();
    // Either kind of line break is accepted. The face value stored as 2.5 has to appear with three
    // decimals as 2.500.
    EXPECT_TRUE(memo.endsWith(QStringLiteral("\r\nРег. номер: 1-02-00002-A\r\nНоминал: 2.500")) ||
                memo.endsWith(QStringLiteral("\nРег. номер: 1-02-00002-A\nНоминал: 2.500")))
        << memo.toStdString();
    page->OnPageEnter();
    PagePicture(*page, QStringLiteral("insttodeliver1-new.png"), QSize(1000, 1500));
    page->UpdateEdit();
    auto again = Open(doc);
    EXPECT_EQ(again->tblOrder().RecordCount(), 1);
}

TEST_F(InstToDeliverV1PageTest, KindZeroZeroOpensTheFreeTextAndAnotherKindTypedEmptiesIt)
{
    const TransitDoc doc = AddTransitDoc(88);
    auto page = Open(doc);
    // Kind 00 is the one that enables the free text; what is typed there goes straight to the
    // based_type_str column.
    TypeIntoEdit(page->ceBaseType, QStringLiteral("00"));
    EXPECT_TRUE(page->edBaseTypeStr->isEnabled());
    TypeIntoEdit(page->edBaseTypeStr, QStringLiteral("Договор ренты"));
    EXPECT_EQ(page->tblOrder().FieldByName(QStringLiteral("based_type_str")).AsString(), QStringLiteral("Договор ренты"));
    TypeIntoEdit(page->ceBaseType, QStringLiteral("01"));
    EXPECT_FALSE(page->edBaseTypeStr->isEnabled());
    // The column has to become null, not just an empty string, so no text from the earlier kind is
    // left in the document.
    EXPECT_TRUE(page->tblOrder().FieldByName(QStringLiteral("based_type_str")).IsNull());
}

TEST_F(InstToDeliverV1PageTest, TheAmountKeepsThirteenDigitsBeforeTheSeparatorAndTwoAfter)
{
    const TransitDoc doc = AddTransitDoc(88);
    auto page = Open(doc);
    QLineEdit& sum = *page->DBSum;
    sum.setFocus();
    // Thirteen digits fill the whole part, so the fourteenth, a 4, is dropped. After the separator
    // 45 fits and the further 6 is dropped as well.
    QTest::keyClicks(&sum, QStringLiteral("1234567890123"));
    QTest::keyClicks(&sum, QStringLiteral("4"));
    EXPECT_EQ(sum.text(), QStringLiteral("1234567890123"));
    // Taken from the program's own setting, because the test must type the same character that the
    // edit accepts.
    const QString separator = QString(DecimalSeparator());
    QTest::keyClicks(&sum, separator + QStringLiteral("45"));
    QTest::keyClicks(&sum, QStringLiteral("6"));
    EXPECT_EQ(sum.text(), QStringLiteral("1234567890123") + separator + QStringLiteral("45"));
}

} // namespace

namespace {

// Adds the list of owners to the shared helpers. OpenV02 has to be used in place of the inherited
// Open, which would build the page class of the second version.
class InstToDeliverV02PageTest : public InstToDeliverPageTest
{
protected:
    std::unique_ptr<TfrmTrzt_PgInstToDeliverV02> OpenV02(const TransitDoc& doc)
    {
        Params(doc);
        // This order type differs from the one set by the base fixture, and the check of the
        // nominee kind depends on it.
        params.SetPBNS(QStringLiteral("OrderType"), QStringLiteral("4RESTR39"));
        params.SetPBNB(QStringLiteral("SetDefaultValue"), true);
        auto page = std::make_unique<TfrmTrzt_PgInstToDeliverV02>(InstToDeliverDescription(QStringLiteral("pg_InstToDeliverV02")));
        page->DocParamStore = &params;
        page->PageIndex = 1;
        page->OpenBodyOrder(doc.docId);
        return page;
    }

    static void AddOwner(TfrmTrzt_PgInstToDeliverV02& page, int id, const QString& name)
    {
        TKVBBatchQuery& owners = page.qOwners();
        // The row goes through the page's own dataset, not through SQL, so it stays a pending edit
        // of the page. The caller picks the id, which has to be unused.
        owners.Append();
        owners.FieldByName(QStringLiteral("id")).SetAsInteger(id);
        owners.FieldByName(QStringLiteral("tranzit_doc_id")).SetAsInteger(page.TranzitDocId());
        owners.FieldByName(QStringLiteral("owner")).SetAsString(name);
        owners.Post();
    }

    QString Owners(const TransitDoc& doc)
    {
        // string_agg gives null when there are no rows, and coalesce turns that into an empty
        // string. Ordering by id keeps the joined text stable for the comparison.
        return Scalar(QStringLiteral("select coalesce(string_agg(owner, ',' order by id), '') from pg_owners where "
                                     "tranzit_doc_id = %1")
                          .arg(doc.tranzitId))
            .toString();
    }
};

TEST_F(InstToDeliverV02PageTest, OwnersAreSavedAndCancelledWithTheBody)
{
    const TransitDoc doc = AddTransitDoc(600);
    auto page = OpenV02(doc);
    page->OnPageEnter();
    PagePicture(*page, QStringLiteral("insttodeliverV02-new.png"), QSize(1000, 1600));
    AddOwner(*page, 900001, QStringLiteral("ООО Управляющая"));
    EXPECT_TRUE(page->IsModified());
    // Saving the body must store the owner too, which is read back from the table and not from the
    // page.
    page->UpdateEdit();
    EXPECT_EQ(Owners(doc), QStringLiteral("ООО Управляющая"));
    AddOwner(*page, 900002, QStringLiteral("АО Второй"));
    // Cancelling drops only the second owner, added since the last save; the first is already
    // stored and has to remain.
    page->CancelEdit();
    EXPECT_FALSE(page->IsModified());
    EXPECT_EQ(Owners(doc), QStringLiteral("ООО Управляющая"));
    auto again = OpenV02(doc);
    EXPECT_EQ(again->qOwners().RecordCount(), 1);
}

TEST_F(InstToDeliverV02PageTest, TheCentralDepositorysKindPassesAndThePlainNomineeFails)
{
    // Two securities that differ only in the nominee kind set below, so a difference in the result
    // can come from nothing else.
    AddSecurity("SECK");
    AddSecurity("SECN");
    Exec(QStringLiteral("update securities set type_nd = 'КВБД', date_begin_nd = date '2020-01-01' where security_c = 'SECK';"
                        "update securities set type_nd = 'НД', date_begin_nd = date '2020-01-01' where security_c = 'SECN'"));
    const QString refusal = QStringLiteral("Тип документа 4RESTR39 не соответствует типу лицевого счета");
    // The reverse of the 4RESTR01 rule tested earlier: with 4RESTR39 the kind КВБД passes and НД
    // is refused. Every security gets its own document and page.
    for (const auto& [code, refused] : {std::pair{"SECK", false}, std::pair{"SECN", true}}) {
        SCOPED_TRACE(code);
        const TransitDoc doc = AddTransitDoc(600);
        auto page = OpenV02(doc);
        page->ceSecurity->SetText(QString::fromLatin1(code));
        page->SecurityChosen();
        const QString text = Checked(*page, doc.docId).join(QLatin1Char('\n'));
        EXPECT_EQ(text.contains(refusal), refused) << text.toStdString();
    }
}

} // namespace

namespace {

// For the version that lists encumbrances with their identity documents. It adds a stored example
// and two counts taken from the tables, so a test can tell what was really saved from what the
// page shows.
class InstToDeliverV02_2PageTest : public InstToDeliverPageTest
{
protected:
    std::unique_ptr<TfrmTrzt_PgInstToDeliverV02_2> OpenV02_2(const TransitDoc& doc, const char* version = kVersion)
    {
        Params(doc).SetPBNS(QStringLiteral("Version"), QString::fromLatin1(version));
        params.SetPBNS(QStringLiteral("OrderType"), QStringLiteral("4RESTR39"));
        params.SetPBNB(QStringLiteral("SetDefaultValue"), true);
        auto page = std::make_unique<TfrmTrzt_PgInstToDeliverV02_2>(
            InstToDeliverDescription(QStringLiteral("pg_InstToDeliverV02_2")));
        page->DocParamStore = &params;
        page->PageIndex = 1;
        page->OpenBodyOrder(doc.docId);
        return page;
    }

    // A stored V02_2 instruction with the indicator ticked and one encumbrance with one identity document.
    TransitDoc Encumbered()
    {
        const TransitDoc doc = AddTransitDoc(600);
        // The document row is tied to the encumbrance by the fixed key 990001, which also means
        // the keys must be free before each call. The document id replaces every %1 in the three
        // statements at once.
        Exec(QStringLiteral("insert into pg_InstToDeliver (tranzit_doc_id, block_indicator) values (%1, 'Yes');"
                            "insert into block_type (tranzit_doc_id, ol_block_type_id, block_type_code) values (%1, "
                            "990001, 'PLDG');"
                            "insert into pg_ident_docs (ol_blocked_id, ident_doc_id, doc_id, id_type) values (990001, "
                            "990001, '45-01', 'PASS')")
                 .arg(doc.tranzitId));
        return doc;
    }

    int Count(const char* sql, const TransitDoc& doc)
    {
        return Scalar(QString::fromLatin1(sql).arg(doc.tranzitId)).toInt();
    }

    static constexpr const char* kBlocks = "select count(*) from block_type where tranzit_doc_id = %1";
    // The fixed key is tested besides the subquery because a deleted encumbrance no longer appears
    // in block_type. Looking through the subquery alone, a document left behind by it would go
    // uncounted.
    static constexpr const char* kDocuments =
        "select count(*) from pg_ident_docs where ol_blocked_id = 990001 or ol_blocked_id in (select ol_block_type_id "
        "from block_type where tranzit_doc_id = %1)";
};

TEST_F(InstToDeliverV02_2PageTest, ClearingTheIndicatorAsksAndNoKeepsBothWhileYesLeavesNoEncumbranceNorDocument)
{
    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer);
        // The second round stores its example under the same keys, so the rows left by the first
        // have to go, the documents before the encumbrance they point to.
        Exec(QStringLiteral("delete from pg_ident_docs where ident_doc_id = 990001; delete from block_type where "
                            "ol_block_type_id = 990001"));
        const TransitDoc doc = Encumbered();
        auto page = OpenV02_2(doc);
        ASSERT_TRUE(page->cbBlockIndicator->isChecked());
        EXPECT_TRUE(page->frmBlockTypes->isEnabled());
        EXPECT_EQ(page->qIdentDocs().RecordCount(), 1);
        // The message service is shared by both rounds, so the count before the click is kept and
        // exactly one more question is expected.
        const size_t asked = messages.Messages().size();
        messages.Answer(answer);
        page->cbBlockIndicator->click();
        ASSERT_EQ(messages.Messages().size(), asked + 1);
        EXPECT_EQ(messages.Messages().back().text, QStringLiteral("Удалить информацию об обременениях?"));
        // Saved before counting, since the expectations below read the tables and not the page's
        // datasets.
        page->UpdateEdit();
        if (answer == IDNO) {
            // No has to restore the tick that the click had just removed, and the stored indicator
            // must still say "Yes" beside its encumbrance and document.
            EXPECT_TRUE(page->cbBlockIndicator->isChecked());
            EXPECT_EQ(page->BodyText(QStringLiteral("block_indicator")), QStringLiteral("Yes"));
            EXPECT_EQ(Count(kBlocks, doc), 1);
            EXPECT_EQ(Count(kDocuments, doc), 1);
        } else {
            EXPECT_FALSE(page->cbBlockIndicator->isChecked());
            // After a Yes the list closes too, so no encumbrance can be entered while the
            // indicator is off.
            EXPECT_FALSE(page->frmBlockTypes->isEnabled());
            EXPECT_EQ(Count(kBlocks, doc), 0);
            EXPECT_EQ(Count(kDocuments, doc), 0);
        }
    }
}

TEST_F(InstToDeliverV02_2PageTest, ATickedIndicatorNeedsOneEncumbranceAndPassesWithIt)
{
    const TransitDoc doc = Encumbered();
    auto page = OpenV02_2(doc);
    page->OnPageEnter();
    PagePicture(*page, QStringLiteral("insttodeliverV02_2-encumbered.png"), QSize(1000, 1800));
    QString text = Checked(*page, doc.docId).join(QLatin1Char('\n'));
    // The encumbrance is listed: the earlier versions' refusal is not made.
    EXPECT_FALSE(text.contains(QStringLiteral("обремененных"))) << text.toStdString();
    // Another demand does appear, which shows that the check ran and that the missing refusals are
    // not due to an empty report.
    EXPECT_TRUE(text.contains(QStringLiteral("Код основания операции"))) << text.toStdString();
    // Kept because text is overwritten by the second check; the minimum must be absent before the
    // deletion and present after it.
    const QString before = text;

    // The identity document is deleted before the encumbrance it belongs to, which leaves the list
    // empty while the indicator stays ticked.
    page->qIdentDocs().First();
    page->qIdentDocs().Delete();
    page->qBlockTypes().First();
    page->qBlockTypes().Delete();
    text = Checked(*page, doc.docId).join(QLatin1Char('\n'));
    const QString minimum = QStringLiteral("Блок \"Обременения\" обязателен для заполнения.");
    EXPECT_FALSE(before.contains(minimum)) << before.toStdString();
    EXPECT_TRUE(text.contains(minimum)) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("обремененных"))) << text.toStdString();
    // The tick sets the minimum to one entry, and deleting the rows does not lower it; that is why
    // the second check fails.
    EXPECT_EQ(page->frmBlockTypes->MinEntries(), 1);
}

TEST_F(InstToDeliverV02_2PageTest, EachFormatEditsItsEncumbrancesInItsOwnDialog)
{
    for (const char* version : {"FCDR_12_02", "FCDR_13_01"}) {
        SCOPED_TRACE(version);
        const TransitDoc doc = AddTransitDoc(600);
        auto page = OpenV02_2(doc, version);
        EXPECT_EQ(page->DocVersion(), QString::fromLatin1(version));
        // Created without a parent, so the unique_ptr is the dialog's only owner.
        std::unique_ptr<TfrmDirectoryItemBase> dialog(page->frmBlockTypes->EditDialogClass().Create(nullptr));
        const bool old = QLatin1String(version) == QLatin1String("FCDR_12_02");
        // Both casts are checked against opposite values, so each format must give its own dialog
        // and not the other one: FCDR_12_02 the first, FCDR_13_01 the second.
        EXPECT_EQ(dynamic_cast<TBlockTypeVer12_02Form*>(dialog.get()) != nullptr, old);
        EXPECT_EQ(dynamic_cast<TBlockTypeVer13_01Form*>(dialog.get()) != nullptr, !old);
        // No indicator: the list stands closed and asks for nothing.
        EXPECT_FALSE(page->frmBlockTypes->isEnabled());
        EXPECT_EQ(page->frmBlockTypes->MinEntries(), 0);
    }
}

} // namespace
