// The owner-list notification's pages on a copy of the chain's database, one
// notification of each panel kind: the detail panel shown, the supplement's
// caption, the rests' caption and lists, the requisites frame of the
// currency, the format codes' texts and the parameters the notification
// publishes for the other pages.
#include "core/data/DataSet.h"
#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "directories/requisites/CurrencyReq2.h"
#include "directories/requisites/RubleRequisitions2.h"
#include "editing/controls/FilteredGrid.h"
#include "pages/corporate-actions/ownerlists/OwnerListAdvicePages.h"

#include "../pages/OrderPageTestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>

#include <memory>

namespace {

// The page as it is shown, kept where the pictures of the pages go when asked for.
void AdvicePicture(QWidget& page, const QString& name)
{
    const QString folder = qEnvironmentVariable("ZELT_SCREENSHOT_DIR");
    // Without the variable nothing is shown or saved, so an ordinary run skips the drawing.
    if (folder.isEmpty())
        return;
    page.resize(1000, 700);
    page.show();
    // Lets the pending layout and paint events run, so that the grab holds the page at its new
    // size.
    QApplication::processEvents();
    page.grab().save(folder + QLatin1Char('/') + name);
    page.hide();
}

// The fixture makes one corporate action, and AddAdvice hangs notifications with all their child
// rows on it. Open then builds any of the notification's pages over a shared parameter store, and
// Label, Shown and Cell read what a page displays.
class OwnerListAdvicePagesTest : public OrderPageTest
{
protected:
    void SetUp() override
    {
        OrderPageTest::SetUp();
        // Returning from the base SetUp does not stop this one, so a skipped or failed base is
        // left here before the inserts.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The copied database may already hold this row, and then its own text is kept.
        Exec(QStringLiteral("insert into display_values (group_id, field_name, field_value, display_value) values "
                            "('YESNO', 'applied', 'Y', 'Да') on conflict do nothing"));
        // The parent of every notification: ol_corp_actions row 9101 points to this document, and
        // AddAdvice refers to 9101.
        caDoc = AddDoc(QStringLiteral("CORPACT"), QStringLiteral("OLPROGRESS"), QStringLiteral("KD-1"));
        Exec(QStringLiteral("insert into ol_corp_actions (corp_action_id, doc_id, reference, corp_action_code) values "
                            "(9101, %1, 'CA-161', 'DSCL')")
                 .arg(caDoc));
    }

    // Inserts a document and returns the id the database gave it, read from the RETURNING clause.
    // The arguments go by marker number and not by position in the SQL: %1 is the type, %2 the
    // status, %3 the number.
    int AddDoc(const QString& type, const QString& status, const QString& number)
    {
        return Scalar(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, keep_status, "
                                     "doc_read, user_created) values (timestamp '2026-11-20 10:00:00', '%1', '%3', "
                                     "'%2', 'WORK', 'N', 'Y') returning doc_id")
                          .arg(type, status, number))
            .toInt();
    }

    // A notification of the corporate action 9101; its document id.
    int AddAdvice(const QString& code, const QString& addType, const QString& addRepNo, const QString& linkedType,
                  const QString& currency, const QString& timeOfDay, const QString& formatCode)
    {
        // The counter gives each notification of a test its own number: UV-1, UV-2 and so on.
        const int doc = AddDoc(QStringLiteral("OLADVICE"), QStringLiteral("RCVD"), QStringLiteral("UV-%1").arg(++serial));
        // An empty addType or addRepNo is stored as null through nullif. The supplement's date
        // add_rep_da is filled for every notification, so only the number can tell a supplement
        // from a main one. The first arg fills each %1 with the document id, and the second call
        // fills the three texts at once.
        Exec(QStringLiteral("insert into ol_advice (doc_id, corp_action_id, reference, outer_refe, c_t_code, c_t_name, "
                            "corp_add_t, add_rep_no, add_rep_da, fixing_dat, issuer_cod, issuer_nam, transf_pro, "
                            "base_on) values (%1, 9101, 'CA-161', 'EXT-5', '%2', 'Раскрытие', nullif('%3', ''), "
                            "nullif('%4', ''), timestamp '2026-11-02', timestamp '2026-11-15', 'ISS1', 'АО Эмитент', "
                            "'Y', 'Устав')")
                 .arg(doc)
                 .arg(code, addType, addRepNo));
        // The child rows reuse the document id as their own key, which keeps the keys distinct
        // between notifications.
        Exec(QStringLiteral("insert into ol_advice_secur (doc_id, ol_secur_id, security_c, isin, short_name) values "
                            "(%1, %1, 'SEC161', 'RU000A0JX0J2', 'Акция')")
                 .arg(doc));
        // With no linked type there is no detail row at all, which is a different case from a row
        // with empty fields.
        if (!linkedType.isEmpty())
            Exec(QStringLiteral("insert into ol_advice_detl (doc_id, ol_detl_id, ca_ref_ln, ca_typ_ln, ca_nam_ln, "
                                "meeting_da, dividend_p) values (%1, %1, 'LN-1', '%2', 'Связанное', "
                                "timestamp '2026-12-10', '2025 год')")
                     .arg(doc)
                     .arg(linkedType));
        Exec(QStringLiteral("insert into ol_advice_reqv (doc_id, ol_reqv_id, depo_acc_c, pay_name, bank_name, "
                            "currency_c) values (%1, %1, 'ML0000000001', 'Получатель', 'Банк', nullif('%2', ''))")
                 .arg(doc)
                 .arg(currency));
        // The column name is quoted because ORDER is a reserved word in SQL. The X in pers_res is
        // a code without a text, for the test of unknown codes.
        Exec(QStringLiteral("insert into ol_advice_fields (doc_id, ol_field_id, reg_field_, jury_res, pers_res, "
                            "\"order\") values (%1, %1, 'ИНН', '%2', 'X', 1)")
                 .arg(doc)
                 .arg(formatCode));
        // Two rows need two keys, so the id is multiplied by ten: document 57 gives 571 and 572.
        // Only rest types 1 and 2 get rows, which leaves the other lists of the rests page empty.
        Exec(QStringLiteral("insert into ol_advice_rests (doc_id, ol_rest_id, rest_type, depo_acc_c, security_c, rest, "
                            "f_date, tf_date, profit_typ, doc_num, doc_date) values (%1, %1 * 10 + 1, '1', "
                            "'ML0000000001', 'SEC161', '100', timestamp '2026-11-15', nullif('%2', ''), '2', '15', "
                            "timestamp '2026-11-01'), (%1, %1 * 10 + 2, '2', 'ML0000000001', 'SEC161', '40', null, "
                            "null, null, null, null)")
                 .arg(doc)
                 .arg(timeOfDay));
        return doc;
    }

    // Page must be the class that belongs to the description named by id, as nothing here ties the
    // two together. The page is opened read-only, and Showing comes after the body is open because
    // it works on loaded data. The page points to the fixture's params, so what one page publishes
    // is there for the next.
    template <class Page>
    std::unique_ptr<Page> Open(const QString& id, int docId)
    {
        params.SetPBNI(QStringLiteral("DocID"), docId);
        params.SetPBNB(QStringLiteral("ReadOnly"), true);
        auto page = std::make_unique<Page>(OwnerListAdviceDescription(id));
        page->DocParamStore = &params;
        page->PageIndex = 1;
        page->OpenBodyOrder(docId);
        page->Showing();
        return page;
    }

    static QString Label(TfrmDescribedPage& page, const char* name)
    {
        auto* label = page.Control<QLabel>(QString::fromLatin1(name));
        // A name that is not found gives a text no expectation holds, so the comparison fails with
        // a readable message instead of a null access.
        return label ? label->text() : QStringLiteral("<none>");
    }

    static bool Shown(TfrmDescribedPage& page, const char* name)
    {
        QWidget* panel = page.Control(QString::fromLatin1(name));
        // The page itself is usually not on screen, so isVisible would be false for every child.
        // isHidden tells whether the panel itself was hidden.
        return panel && !panel->isHidden();
    }

    // Moves the grid's data set to its first row and returns the displayed text, not the stored
    // value. That is how a stored M can be read as its wording. A grid that is not found, has no
    // data set or has no rows gives <empty>.
    static QString Cell(TfrmDescribedPage& page, const char* grid, const char* column)
    {
        auto* g = page.Control<TFiltereddxDBGrid>(QString::fromLatin1(grid));
        if (!g || !g->DataSet() || g->DataSet()->IsEmpty())
            return QStringLiteral("<empty>");
        g->DataSet()->First();
        return g->DataSet()->FieldByName(QString::fromLatin1(column)).DisplayText();
    }

    int caDoc = 0;
    int serial = 0;
    TParamStore params;
};

TEST_F(OwnerListAdvicePagesTest, EachNotificationShowsThePanelFrameAndTextsOfItsKind)
{
    // For DSCL the linked type picks the panel: DVCA dividends, MEET meeting, none coupon. The
    // INTR row is linked to DVCA too and still expects the meeting, so the link alone does not
    // decide. USD and EUR expect the currency frame, RUB and no currency the ruble one. An empty
    // time and 0 both read as the end of the operating day, while 12:00 is shown as it is.
    const struct
    {
        const char* what;
        const char* code;
        const char* addType;
        const char* addRepNo;
        const char* linked;
        const char* currency;
        const char* timeOfDay;
        const char* formatCode;
        TAdviceDetailPanel panel;
        bool currencyFrame;
        const char* restsSuffix;
        const char* formatText;
    } cases[] = {
        {"DSCL linked to DVCA", "DSCL", "1", "", "DVCA", "USD", "", "M", TAdviceDetailPanel::Dividends, true,
         "(на конец операционного дня)", "Обязательно"},
        {"DSCL linked to MEET", "DSCL", "3", "", "MEET", "", "12:00", "N", TAdviceDetailPanel::Meeting, false, "12:00",
         "Запрещено"},
        {"DSCL without details", "DSCL", "1", "R-17", "", "RUB", "", "B", TAdviceDetailPanel::Coupon, false,
         "(на конец операционного дня)", "В блоке обязательно"},
        {"not a disclosure", "INTR", "2", "", "DVCA", "EUR", "0", "O", TAdviceDetailPanel::Meeting, true,
         "(на конец операционного дня)", "Необязат."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new notification for each row, so nothing has to be cleaned up between them.
        const int doc = AddAdvice(QString::fromLatin1(c.code), QString::fromLatin1(c.addType),
                                  QString::fromLatin1(c.addRepNo), QString::fromLatin1(c.linked),
                                  QString::fromLatin1(c.currency), QString::fromLatin1(c.timeOfDay),
                                  QString::fromLatin1(c.formatCode));
        // The title page goes first, and the published parameters are checked before another page
        // uses the same store.
        auto title = Open<TfrmOLAdviceTitle>(QStringLiteral("ol_advice_title"), doc);
        EXPECT_EQ(title->DetailPanel(), c.panel);
        // The three comparisons together also prove that the other two panels are hidden.
        EXPECT_EQ(Shown(*title, "pnCoupon"), c.panel == TAdviceDetailPanel::Coupon);
        EXPECT_EQ(Shown(*title, "pnMeeting"), c.panel == TAdviceDetailPanel::Meeting);
        EXPECT_EQ(Shown(*title, "pnDividends"), c.panel == TAdviceDetailPanel::Dividends);
        EXPECT_TRUE(Shown(*title, "pnAddInfo"));
        EXPECT_EQ(title->TabName, QStringLiteral("Уведомление"));
        EXPECT_EQ(title->frmCaption->lbReference->text(),
                  QStringLiteral("Референс корпоративного действия КВБ № CA-161 (внешний референс № EXT-5)"));
        EXPECT_EQ(title->frmCaption->CorpActionID(), 9101);
        // True when the string is not empty, which in this table is only R-17.
        const bool supplement = *c.addRepNo != 0;
        EXPECT_EQ(Shown(*title, "pnSupplement"), supplement);
        EXPECT_EQ(Label(*title, "lbAdviceKind"), supplement ? QStringLiteral("Дополнительное") : QStringLiteral("Основное"));
        // The date is add_rep_da, 2 November, and not the document's own date of 20 November.
        if (supplement)
            EXPECT_EQ(Label(*title, "lbSupplement"), QStringLiteral("В дополнение к уведомлению КВБ № R-17 от 02.11.2026"));
        EXPECT_EQ(Label(*title, "lbTransfer"), QStringLiteral("Допустимо перечисление дохода через расчетный счет КВБ: Да"));
        EXPECT_EQ(Cell(*title, "grSecurities", "security_c"), QStringLiteral("SEC161"));
        // What the notification publishes for the other pages.
        EXPECT_EQ(params.GetPBNI(QStringLiteral("AdviceDocID")), doc);
        EXPECT_EQ(params.GetPBNS(QStringLiteral("CorpActionCode")), QString::fromLatin1(c.code));
        EXPECT_EQ(params.GetPBNS(QStringLiteral("Reference")), QStringLiteral("CA-161"));
        EXPECT_EQ(params.GetPBNS(QStringLiteral("OuterReference")), QStringLiteral("EXT-5"));
        EXPECT_EQ(params.GetPBNI(QStringLiteral("CorpActionID")), 9101);

        // Just one row of the table has this panel, so each picture is written once and not
        // overwritten by later rows.
        if (c.panel == TAdviceDetailPanel::Dividends)
            AdvicePicture(*title, QStringLiteral("ol_advice_title.png"));
        auto rest = Open<TfrmOLAdviceRest>(QStringLiteral("ol_advice_rest"), doc);
        if (c.panel == TAdviceDetailPanel::Dividends)
            AdvicePicture(*rest, QStringLiteral("ol_advice_rest.png"));
        EXPECT_EQ(rest->TabName, QStringLiteral("Остатки ЦБ"));
        // The suffix comes from the row's time of day. The date is 15 November both in the
        // notification's fixing_dat and in the first rest's f_date.
        EXPECT_EQ(rest->lbMainCaption->text(), QStringLiteral("Остатки по ценным бумагам по состоянию на 15.11.2026 ") +
                                                   QString::fromUtf8(c.restsSuffix));
        // The chain's text of the income kind is a format of the order's number and date.
        EXPECT_EQ(Cell(*rest, "grRest1", "profit_typ"),
                  QStringLiteral("Минуя счет НКО ЗАО КВБ, уведомление № 15 от 01.11.2026"));
        // The second list holds only the row of rest type 2, whose rest is 40; the row with 100
        // belongs to the first list.
        EXPECT_EQ(Cell(*rest, "grRest2", "rest"), QStringLiteral("40"));
        EXPECT_TRUE(Shown(*rest, "pnRest2"));
        EXPECT_FALSE(Shown(*rest, "pnRest3")) << "a list without rows is hidden";
        EXPECT_FALSE(Shown(*rest, "pnRest5"));

        auto reqv = Open<TfrmOLAdviceReqv>(QStringLiteral("ol_advice_reqv"), doc);
        // Exactly one of the two frames is expected. They are members of the page, so they are
        // asked directly and not by name through Shown.
        EXPECT_EQ(!reqv->frmCurrency->isHidden(), c.currencyFrame);
        EXPECT_EQ(!reqv->frmRuble->isHidden(), !c.currencyFrame);
        EXPECT_EQ(Cell(*reqv, "grReqv", "pay_name"), QStringLiteral("Получатель"));

        auto format = Open<TfrmOLAdviceFormat>(QStringLiteral("ol_advice_format"), doc);
        // AddAdvice stored the code itself, for example B, and the grid must show its wording.
        EXPECT_EQ(Cell(*format, "grFormat", "jury_res"), QString::fromUtf8(c.formatText));
        EXPECT_EQ(Cell(*format, "grFormat", "pers_res"), QString()) << "an unknown code reads as nothing";

        auto list = Open<TfrmOLAdviceList>(QStringLiteral("ol_advice_list"), doc);
        EXPECT_EQ(list->TabName, QStringLiteral("Зарегистрированный в КВБ список"));
        EXPECT_EQ(list->frmCaption->CorpActionID(), 9101);
        // The casts give the list a single element type, without which the loop could not deduce
        // one from five different page classes. All data sets are closed before the next row opens
        // its own pages.
        for (TfrmBaseOrderView* page : {static_cast<TfrmBaseOrderView*>(title.get()),
                                        static_cast<TfrmBaseOrderView*>(rest.get()),
                                        static_cast<TfrmBaseOrderView*>(reqv.get()),
                                        static_cast<TfrmBaseOrderView*>(format.get()),
                                        static_cast<TfrmBaseOrderView*>(list.get())})
            page->CloseData();
    }
}

TEST_F(OwnerListAdvicePagesTest, ATrustManagersListShowsItsMemoAndNothingIsWritten)
{
    // The null strings become empty text in the SQL and then null through nullif, so this is a
    // main notification without a link, a currency or a time.
    const int doc = AddAdvice(QStringLiteral("DSCL"), QStringLiteral("1"), QString(), QString(), QString(), QString(),
                              QStringLiteral("M"));
    auto plain = Open<TfrmOLAdviceRest>(QStringLiteral("ol_advice_rest"), doc);
    // AddAdvice does not set trust_fl, so this page is the counterpart that shows the memo depends
    // on the flag.
    EXPECT_TRUE(plain->mmTrust->toPlainText().isEmpty());
    // Closed before the update, so the flag is read by a page opened afterwards.
    plain->CloseData();
    Exec(QStringLiteral("update ol_advice set trust_fl = 'Y' where doc_id = %1").arg(doc));
    auto rest = Open<TfrmOLAdviceRest>(QStringLiteral("ol_advice_rest"), doc);
    EXPECT_TRUE(rest->mmTrust->toPlainText().startsWith(QStringLiteral("Раскрытие сведений об учредителях")));
    // Filling the memo is the page's own doing and must not count as a user's change.
    EXPECT_FALSE(rest->IsModified());
    rest->UpdateEdit();
    // Two is the number of rest rows AddAdvice inserts, so UpdateEdit has neither added a row nor
    // removed one.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from ol_advice_rests where doc_id = %1").arg(doc)).toInt(), 2);
    rest->CloseData();
}

} // namespace
