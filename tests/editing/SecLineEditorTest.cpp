// The securities line editor on a copy of the program's database: the checks
// of its OK button, its reactions to what is typed, and the lookups that take
// typed codes.
#include "editing/frames/SecLineEditForm.h"
#include "editing/frames/SecLineEditor.h"

#include "core/MsgDialogs.h"
#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "coreui/DialogRunner.h"
#include "editing/controls/BcdEdits.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DateEdits.h"
#include "editing/controls/kvbEditReadOnly.h"

#include "EditingTestSupport.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <map>

namespace {

// Ties the order line inserted in SetUp, the query that reads it and the lines appended by the
// tests to one document.
constexpr int kDocId = 9150;

// The order open in the edit window: its type and receiver.
class OpenOrder final : public IOpenDocParams
{
public:
    // Registers itself as the source of the open document's parameters and remembers the one
    // before it. Declare it before the editor is run, since the order type decides which checks
    // apply.
    explicit OpenOrder(const QString& orderType)
    {
        m_params.SetPBNS(QStringLiteral("OrderType"), orderType);
        m_params.SetPBNS(QStringLiteral("Receiver"), QStringLiteral("KVB000000000"));
        m_previous = SetOpenDocParams(this);
    }
    // Puts the earlier source back. Without this the program would keep a pointer to a destroyed
    // object, and the next case would read its order type from there.
    ~OpenOrder() override { SetOpenDocParams(m_previous); }
    // A copy would restore the earlier source a second time, while the registered pointer would
    // still be that of the first object.
    OpenOrder(const OpenOrder&) = delete;
    OpenOrder& operator=(const OpenOrder&) = delete;
    // Lends the store without giving up ownership; the pointer is good as long as this object
    // lives.
    TParamStore* GetOpenDocParamStore() override { return &m_params; }

private:
    TParamStore m_params;
    IOpenDocParams* m_previous = nullptr;
};

// The smallest line: the depo account and pledge panels are switched off, so the checks of the
// code and the quantity are reached without filling anything else.
TSecLinePanels CodeAndQuantity()
{
    TSecLinePanels p;
    p.Depo = false;
    p.Zalog = false;
    return p;
}

// Adds the direction of movement with the two fields that depend on it, the discount and the
// priority of price types. The direction is stored in field_value as COLI or COLO.
TSecLinePanels WithDirection()
{
    TSecLinePanels p = CodeAndQuantity();
    p.ColoColi = true;
    p.Discount = true;
    p.PriceTypesPriority = true;
    return p;
}

// The line of order 93 names an account, a section and a changed parameter in place of a security.
// The caption given here is the one the date test expects as the window title.
TSecLinePanels Order93()
{
    TSecLinePanels p;
    p.SecurityCode = false;
    p.Zalog = false;
    p.Quantity = false;
    p.Section = true;
    p.ChangeParams = true;
    p.Caption = QStringLiteral("Введите код и значение параметра");
    return p;
}

// Leaves the security code, account and quantity at their defaults and adds the section, its
// identifier and the obligation fields, which is what the rules on giving either an account with
// section or an identifier need.
TSecLinePanels Obligations()
{
    TSecLinePanels p;
    p.Zalog = false;
    p.ColoColi = true;
    p.Section = true;
    p.SectionIdent = true;
    p.Obligation = true;
    p.WholePositiveQuantity = true;
    p.Caption = QStringLiteral("Обязательства по ценным бумагам");
    return p;
}

// Only the section is left, so its own check is the first that can fail.
TSecLinePanels SectionOnly()
{
    TSecLinePanels p;
    p.SecurityCode = false;
    p.Depo = false;
    p.Zalog = false;
    p.Quantity = false;
    p.Section = true;
    return p;
}

// The widget that holds the focus, named by itself or by the control it is part of.
QString FocusedName(QWidget& editor)
{
    // The editor is asked for its own focus widget, which Qt keeps even when the window is not
    // active. A code edit holds an unnamed line edit that takes the focus, so the search climbs to
    // the first parent with a name, for example edDepoAccCE.
    QWidget* widget = editor.focusWidget();
    while (widget && widget->objectName().isEmpty())
        widget = widget->parentWidget();
    return widget ? widget->objectName() : QString();
}

class SecLineEditorTest : public EditingDatabaseTest
{
protected:
    void SetUp() override
    {
        EditingDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The rows are chosen for the checks. OLD1 is inactive and so counts as not in the
        // directory. TXT belongs to an account and LST to a section, by change_object_type. BADT
        // has a type the editor does not support and BADF a format it cannot read. The order's own
        // line is in lower case, so that repeats typed in capitals test a comparison that ignores
        // case.
        Exec(QStringLiteral(
            "insert into securities (security_id, security_c, short_name, isactive, dc) values "
            "(91501, 'SEC1', 'Первая бумага', 'Y', 'KVB'), (91502, 'OLD1', 'Погашенная бумага', 'N', 'KVB');"
            "insert into o93_change_params (field_code, name_param, param_type, format, is_required, "
            "change_object_type) values "
            "('TXT', 'Текстовый параметр', '1', 'C20', 'N', 1), ('REQ', 'Обязательный параметр', '1', '', 'Y', 1), "
            "('DAT', 'Дата открытия', '2', '', 'N', 1), ('LST', 'Вид счета', '4', '', 'N', 2), "
            "('BADT', 'Неизвестный тип', '7', '', 'N', 1), ('BADF', 'Неверный формат', '1', 'Cxx', 'N', 1), "
            "('_US_INTERMED', 'Посредник', '1', 'C12', 'N', 0);"
            "insert into o93_change_param_values (field_code, im_value, user_value, in_use) values "
            "('LST', 'OWNER', 'Счет владельца', 'Y');"
            "insert into intermediaries (intm_code, intm_name) values ('INT001', 'Посредник первый');"
            "insert into suo_agreem_rule (agreem_rule_code, agreem_rule_name, in_use) values ('G1', 'Группа', 'Y');"
            "insert into suo_agreem (code, name, in_use, agreem_rule_code) values ('G1', 'Сделки РЕПО', 'Y', 'G1');"
            "insert into order_sec (doc_id, sec_code, quantity, depo_acc_c, section_code, field_code, field_value, "
            "sec_exposure_num, sec_reg_no) values "
            "(%1, 'sec1', '10', 'acc000000001', 's1', 'TXT', 'старое', 'ref1', '555')")
                 .arg(kDocId));
        // Ordered by the key, so First finds the line inserted above. The query stays open for the
        // whole test and is what the editor writes to.
        lines = std::make_unique<TKVBBatchQuery>(db());
        lines->SetSQLText(QStringLiteral("select * from order_sec where doc_id = :doc order by order_sec_id"));
        lines->ParamByName(QStringLiteral("doc")).Value = kDocId;
        lines->Open();
    }

    void TearDown() override
    {
        // The query works on the database the base class takes down, so it has to go first.
        lines.reset();
        EditingDatabaseTest::TearDown();
    }

    // A new line with the values, as the list appends it for the editor.
    void AppendLine(const std::map<QString, QString>& values)
    {
        // The new line is left unposted, in the state in which the editor gets it. A test ends it
        // with Post or Cancel; fields that are not in the map stay empty.
        lines->Append();
        lines->FieldByName(QStringLiteral("doc_id")).SetAsInteger(kDocId);
        for (const auto& [field, value] : values)
            lines->FieldByName(field).SetAsString(value);
    }

    // The list type follows the panels: a request with the parameter panel is one of order 93, any
    // other is a normal one. The request only borrows the lines, so the fixture must outlive it.
    TSecLineEditRequest Request(const TSecLinePanels& panels, TQuantityRestriction restriction = qrPositive,
                                const QString& deponent = QString())
    {
        TSecLineEditRequest request;
        request.Lines = lines.get();
        request.ListType = panels.ChangeParams ? slOr93 : slNormal;
        request.Panels = panels;
        request.Restriction = restriction;
        request.DeponentCode = deponent;
        return request;
    }

    // What one showing of the editor left behind: whether it was accepted, the control that had
    // the focus, and the messages in the order they were shown.
    struct TRun
    {
        bool accepted = false;
        QString focused;
        std::vector<RecordingMessageService::Message> messages;
    };

    // Shows the editor as the list does; while it is open `act` works in it,
    // then OK is pressed (unless `act` says not to) and the editor answers.
    TRun Run(const TSecLineEditRequest& request, const std::vector<int>& answers = {},
             const std::function<bool(TfrmEditSecLine&)>& act = {})
    {
        // The answers are queued before the editor opens and used up by its questions. A case that
        // expects no question passes none.
        RecordingMessageService messages;
        for (int answer : answers)
            messages.Answer(answer);
        ScopedMessageService scoped(messages);
        TRun run;
        // Takes the place of the modal loop: the callback works on the editor that
        // ShowSecLineEditor has built, and the value it returns counts as the dialog's result. No
        // event loop is started, so everything here runs in a straight line.
        ScopedDialogRunner runner([&](QDialog& dialog) {
            // A cast to a reference throws for any other dialog, so a wrong window stops the test
            // and is not worked on by mistake.
            auto& editor = dynamic_cast<TfrmEditSecLine&>(dialog);
            editor.show();
            // An act that returns false leaves OK unpressed, so its test sees only the reactions
            // to typing and none of the final checks.
            if (!act || act(editor))
                editor.BitBtn1Click();
            // Read while the editor is still shown, since hiding it can move the focus away from
            // the control the failed check chose.
            run.focused = FocusedName(editor);
            const int result = editor.result();
            editor.hide();
            return result;
        });
        run.accepted = ShowSecLineEditor(nullptr, request);
        run.messages = messages.Messages();
        return run;
    }

    // Reduces the messages to their texts, so that a test can compare their number, order and
    // wording in one step.
    static QStringList Texts(const TRun& run)
    {
        QStringList texts;
        for (const auto& m : run.messages)
            texts << m.text;
        return texts;
    }

    // Reads the current line of the dataset, not the control, and so shows what the editor has
    // really written.
    QString Field(const QString& name) const { return lines->FieldByName(name).AsString(); }

    std::unique_ptr<TKVBBatchQuery> lines;
};

// One row per check of the OK button, in their order: the first that fails
// warns with its text (or stops on the answer No) and keeps the editor open
// on its control; a line that passes them closes it.
TEST_F(SecLineEditorTest, TheFirstFailingCheckKeepsTheEditorOpenOnItsControl)
{
    // The expectations depend on each other: an empty focused means that the editor is accepted,
    // also when a message was shown first, as with the basket question answered Yes. A case that
    // must keep the editor open has to name a control.
    struct Case
    {
        const char* name;
        const char* orderType;
        TSecLinePanels panels;
        TQuantityRestriction restriction;
        const char* deponent;
        std::map<QString, QString> values;
        std::vector<int> answers;
        QStringList texts;   // every message shown, in order
        const char* focused; // empty when the editor closes with OK
    };
    const auto Q = [](const char* s) { return QString::fromUtf8(s); };
    const QString basket = Q("Код ценной бумаги не соответствует справочнику!\r\nЕсли это код корзины, то количество "
                             "должно быть 0.\r\nПродолжить?");
    const QString basket18Z =
        Q("Код ц.б. не соответствует справочнику. Если это код корзины, то количество должно быть 0.\r\nПродолжить?");
    const QString duplicateObligation =
        Q("Для одного и того же референса обязательства или регистрационного номера сделки запрещено повторно "
          "указывать одну и ту же ценную бумагу с одинаковым счетом и разделом");
    // The two base lines pass the early checks of their panels, so a case only adds or spoils the
    // field it is about.
    const std::map<QString, QString> sec1 = {{"SEC_CODE", "SEC1"}, {"Quantity", "5"}};
    const std::map<QString, QString> or93 = {{"DEPO_ACC_C", "ACC000000002"}, {"section_code", "S2"}};
    // The first map is taken by value and may be changed freely; on a field present in both, the
    // value of the case wins over that of the base.
    const auto With = [](std::map<QString, QString> values, const std::map<QString, QString>& more) {
        for (const auto& [field, value] : more)
            values[field] = value;
        return values;
    };
    // The section S1 has 2 characters, short of the 17 wanted when a deponent is given. Cases with
    // DEP001 therefore stop there unless they replace it, while those with an empty deponent get
    // past it to the obligation checks. REF2 differs from the stored ref1, so the base line is not
    // a repeat.
    const std::map<QString, QString> obligation = {{"SEC_CODE", "SEC1"},         {"Quantity", "5"},
                                                   {"field_value", "COLI"},      {"DEPO_ACC_C", "ACC000000001"},
                                                   {"section_code", "S1"},       {"sec_exposure_num", "REF2"},
                                                   {"sec_obligation_type", "G1"}};
    // A case has to satisfy the checks that run before its own, or an earlier message appears. The
    // repeated obligation matches the stored line in security, account, section and REF1,
    // differing only in case; the repeated deal matches by number 555. The parameter txt is
    // refused although its account and section differ from the stored ones, so it may occur once
    // in the whole order. The long priority code runs from A to U, which is 21 letters against the
    // 20 allowed.
    const Case cases[] = {
        {"required account", "93", Order93(), qrPositive, "", {}, {},
         {Q("Не заполнено обязательное поле «Счет депо»")}, "edDepoAccCE"},
        {"no code", "01", CodeAndQuantity(), qrPositive, "", {{"Quantity", "5"}}, {},
         {Q("Заполните поле \"Код ценной бумаги\"!")}, "edSecCode"},
        {"no direction", "01", WithDirection(), qrPositive, "", sec1, {}, {Q("Выберите направление движения!")},
         "rgColoColi"},
        {"no quantity", "01", CodeAndQuantity(), qrPositive, "", {{"SEC_CODE", "SEC1"}}, {},
         {Q("Заполните поле количество!")}, "edSecQuantity"},
        {"quantity no number", "01", CodeAndQuantity(), qrPositive, "", With(sec1, {{"Quantity", "12x"}}), {},
         {Q("Неверно заполнено поле «Количество»")}, "edSecQuantity"},
        {"positive refuses 0", "01", CodeAndQuantity(), qrPositive, "", With(sec1, {{"Quantity", "0"}}), {},
         {Q("Количество ценных бумаг должно быть больше нуля")}, "edSecQuantity"},
        {"positive takes 5", "01", CodeAndQuantity(), qrPositive, "", sec1, {}, {}, ""},
        {"only zero refuses 5", "01", CodeAndQuantity(), qrOnlyZero, "", sec1, {},
         {Q("Количество ценных бумаг должно быть равно нулю")}, "edSecQuantity"},
        {"only zero takes 0", "01", CodeAndQuantity(), qrOnlyZero, "", With(sec1, {{"Quantity", "0"}}), {}, {}, ""},
        {"not negative refuses -1", "01", CodeAndQuantity(), qrNotNegative, "", With(sec1, {{"Quantity", "-1"}}), {},
         {Q("Количество ценных бумаг должно быть больше или равно нулю")}, "edSecQuantity"},
        {"not positive refuses 5", "01", CodeAndQuantity(), qrNotPositive, "", sec1, {},
         {Q("Количество ценных бумаг должно быть меньше или равно нулю")}, "edSecQuantity"},
        {"negative refuses 0", "01", CodeAndQuantity(), qrNegative, "", With(sec1, {{"Quantity", "0"}}), {},
         {Q("Количество ценных бумаг должно быть меньше нуля")}, "edSecQuantity"},
        {"basket answered No", "01", WithDirection(), qrNotNegativeWarn, "",
         {{"SEC_CODE", "OLD1"}, {"Quantity", "0"}, {"field_value", "COLI"}}, {IDNO}, {basket}, "edSecQuantity"},
        {"basket answered Yes", "01", WithDirection(), qrNotNegativeWarn, "",
         {{"SEC_CODE", "OLD1"}, {"Quantity", "0"}, {"field_value", "COLI"}}, {IDYES}, {basket}, ""},
        {"active security asks nothing", "01", WithDirection(), qrNotNegativeWarn, "",
         {{"SEC_CODE", "SEC1"}, {"Quantity", "0"}, {"field_value", "COLI"}}, {}, {}, ""},
        {"discount going out", "18/4", WithDirection(), qrPositive, "",
         With(sec1, {{"field_value", "COLO"}, {"discount", "10"}}), {},
         {Q("Недопустимо указывать Дисконт с направлением движения \"COLO\"")}, "edDiscount"},
        {"discount coming in", "18/5", WithDirection(), qrPositive, "",
         With(sec1, {{"field_value", "COLI"}, {"discount", "10"}}), {}, {}, ""},
        {"three priority codes", "01", WithDirection(), qrPositive, "",
         With(sec1, {{"field_value", "COLI"}, {"price_types_priority", "MARKET;CLOSE;LAST"}}), {}, {}, ""},
        {"four priority codes", "01", WithDirection(), qrPositive, "",
         With(sec1, {{"field_value", "COLI"}, {"price_types_priority", "A;B;C;D"}}), {},
         {Q("Должно быть указано не более трех кодов для приоритета типа цен")}, "edPriceTypesPriority"},
        {"priority code of 21", "01", WithDirection(), qrPositive, "",
         With(sec1, {{"field_value", "COLI"}, {"price_types_priority", "A;ABCDEFGHIJKLMNOPQRSTU"}}), {},
         {Q("Длина параметра приоритета типа цен не может быть более 20 символов")}, "edPriceTypesPriority"},
        {"no section", "01", SectionOnly(), qrPositive, "", {}, {}, {Q("Заполните поле Раздел!")}, "edSection"},
        {"account of wrong characters", "18/Y", Obligations(), qrPositive, "DEP001",
         With(obligation, {{"DEPO_ACC_C", "ACC-00000001"}}), {},
         {Q("В поле \"Счет депо\" указаны недопустимые символы")}, "edDepoAccCE"},
        {"section too short", "18/Y", Obligations(), qrPositive, "DEP001", obligation, {},
         {Q("В поле \"Раздел\" должно быть значение длиной 17 символов")}, "edSection"},
        {"account with section and identifier", "18/Y", Obligations(), qrPositive, "DEP001",
         With(obligation, {{"section_code", "S0000000000000001"}, {"sec_section_id", "12"}}), {},
         {Q("Возможно указать либо счёт депо и раздел, либо идентификатор раздела")}, "SectionIdentCodeEdit"},
        {"neither account nor identifier", "18/Y", Obligations(), qrPositive, "DEP001",
         With(obligation, {{"DEPO_ACC_C", ""}, {"section_code", ""}}), {},
         {Q("Необходимо указать либо счёт депо и раздел, либо идентификатор раздела")}, "edDepoAccCE"},
        {"identifier only", "18/Y", Obligations(), qrPositive, "DEP001",
         With(obligation, {{"DEPO_ACC_C", ""}, {"section_code", ""}, {"sec_section_id", "12"}}), {}, {}, ""},
        {"obligation repeated in other case", "18/Y", Obligations(), qrPositive, "",
         With(obligation, {{"sec_exposure_num", "REF1"}}), {}, {duplicateObligation}, "edObligationRef"},
        {"deal repeated", "18/Y", Obligations(), qrPositive, "",
         With(obligation, {{"sec_exposure_num", ""}, {"sec_obligation_type", ""}, {"sec_reg_no", "555"}}), {},
         {duplicateObligation}, "edRegNo"},
        {"no deal group", "18/Y", Obligations(), qrPositive, "", With(obligation, {{"sec_obligation_type", ""}}), {},
         {Q("Для осуществления замены обеспечения обязательства без подбора необходимо указать группу сделок и "
            "референс обязательства или регистрационный номер сделки")},
         "edObligationType"},
        {"reference wants a group", "18/Y", Obligations(), qrPositive, "",
         With(obligation, {{"sec_obligation_type", ""}, {"sec_reg_no", "777"}}), {},
         {Q("Заполните поле Группа сделок СУО!")}, "edObligationType"},
        {"group wants a reference", "18/Y", Obligations(), qrPositive, "",
         With(obligation, {{"sec_exposure_num", ""}, {"sec_reg_no", "777"}}), {},
         {Q("Заполните поле Референс обязательства!")}, "edObligationRef"},
        {"number of letters", "18/Y", Obligations(), qrPositive, "", With(obligation, {{"sec_reg_no", "77A"}}), {},
         {Q("Поле Регистрационный номер сделки может содержать только цифры!")}, "edRegNo"},
        {"parameter already in the order", "93", Order93(), qrPositive, "",
         With(or93, {{"field_code", "txt"}, {"field_value", "x"}}), {},
         {Q("В поручении уже существует указанный параметр")}, "ceChangeParam"},
        {"no parameter", "93", Order93(), qrPositive, "", or93, {}, {Q("Не задан код параметра")}, "ceChangeParam"},
        {"required value missing", "93", Order93(), qrPositive, "", With(or93, {{"field_code", "REQ"}}), {},
         {Q("Для параметра «Обязательный параметр» поле «Новое значение параметра» должно быть заполнено")},
         "edNewValueT"},
        {"unsupported type", "93", Order93(), qrPositive, "", With(or93, {{"field_code", "BADT"}}), {},
         {Q("Не поддерживаемый тип параметра: 7")}, ""},
        {"badly described", "93", Order93(), qrPositive, "", With(or93, {{"field_code", "BADF"}}), {},
         {Q("В справочнике \"Изменяемые параметры пассивного счета депо\" неверно описан параметр")}, ""},
        {"value not in the list", "93", Order93(), qrPositive, "",
         With(or93, {{"field_code", "LST"}, {"field_value", "NOBODY"}}), {},
         {Q("В поле «Новое значение параметра» указано значение, не соответствующее справочнику")}, ""},
        {"basket of 18/Z answered No", "18/Z", WithDirection(), qrPositive, "",
         {{"SEC_CODE", "BASKET"}, {"Quantity", "3"}, {"field_value", "COLI"}}, {IDNO}, {basket18Z}, "edSecCode"},
        {"unknown code of 18/4", "18/4", WithDirection(), qrPositive, "",
         {{"SEC_CODE", "NOSUCH"}, {"Quantity", "3"}, {"field_value", "COLI"}}, {},
         {Q("Код ценной бумаги 'NOSUCH' не найден в справочнике ценных бумаг")}, "edSecCode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives for one pass, so each case has its own order type and the earlier source is back
        // before the next one.
        OpenOrder order(QString::fromLatin1(c.orderType));
        AppendLine(c.values);
        const TRun run = Run(Request(c.panels, c.restriction, QString::fromLatin1(c.deponent)), c.answers);
        EXPECT_EQ(Texts(run), c.texts);
        EXPECT_EQ(run.accepted, *c.focused == '\0');
        if (*c.focused) {
            EXPECT_EQ(run.focused, QString::fromLatin1(c.focused));
        }
        // Drops the line, also after an accepted run. A line left behind would join the order and
        // could make later cases fail as repeats.
        lines->Cancel();
    }
}

// The typed account, security, parameter and deal group reach their lookups
// as values, never as SQL text: a code with an apostrophe finds nothing and
// spoils nothing.
TEST_F(SecLineEditorTest, ACodeWithAnApostropheIsLookedUpAsAValue)
{
    OpenOrder order(QStringLiteral("18/4"));
    // Opens nearly all panels at once, so the five code edits can be typed into in a single run.
    // The quantity of 0 together with the warning restriction brings up the basket question, which
    // makes one more lookup of the security code.
    TSecLinePanels panels = Order93();
    panels.SecurityCode = true;
    panels.Quantity = true;
    panels.Obligation = true;
    panels.ColoColi = true;
    // The deal number is given but no obligation reference, so once the basket question is
    // answered Yes the OK stops at the missing reference.
    AppendLine({{"field_value", "COLI"}, {"Quantity", "0"}, {"sec_reg_no", "1"}});
    const TRun run = Run(Request(panels, qrNotNegativeWarn), {IDYES}, [](TfrmEditSecLine& editor) {
        // The keys go in one at a time, so the lookups also run for the unfinished values, among
        // them A' with its lone apostrophe.
        for (TDBCodeEdit* edit : {editor.edDepoAccCE, editor.edSection, editor.edSecCode, editor.ceChangeParam,
                                  editor.edObligationType})
            QTest::keyClicks(edit->Edit(), QStringLiteral("A'B"));
        EXPECT_FALSE(editor.edSecCode->Found());
        EXPECT_EQ(editor.edSecName->text(), QStringLiteral("Код бумаги не найден в справочнике"));
        EXPECT_FALSE(editor.ceChangeParam->Found());
        // The query is still open, so its last run did not fail; it merely found no row. Hence
        // there is no parameter type to go by, and no value editor is chosen.
        EXPECT_TRUE(editor.ceChangeParam->DictionarySQL()->Active());
        EXPECT_EQ(editor.Edit2->text(), QString());
        EXPECT_EQ(editor.ParamEditor(), pveNone);
        // The section lookup of the typed account ran and found no section.
        EXPECT_TRUE(editor.edSection->DictionarySQL()->Active());
        EXPECT_TRUE(editor.edSection->DictionarySQL()->IsEmpty());
        return true;
    });
    // The basket question looked the code up too; then the missing
    // reference stops the OK, and nothing else was said.
    EXPECT_EQ(Texts(run),
              QStringList({QStringLiteral("Код ценной бумаги не соответствует справочнику!\r\nЕсли это код корзины, то "
                                          "количество должно быть 0.\r\nПродолжить?"),
                           QStringLiteral("Заполните поле Референс обязательства!")}));
    // The typed account is kept in the line with its apostrophe, although it matches nothing.
    EXPECT_EQ(Field(QStringLiteral("DEPO_ACC_C")), QStringLiteral("A'B"));
    // The transaction the lookups ran in is still sound.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from o93_change_params where field_code = 'TXT'")).toInt(), 1);
}

// The parameter's value editor follows its type; a date goes into the line as
// "yyyy-mm-dd" and comes back from there as the same date.
TEST_F(SecLineEditorTest, AParameterDateIsStoredAsYearMonthDayAndReadBack)
{
    OpenOrder order(QStringLiteral("93"));
    AppendLine({{"DEPO_ACC_C", "ACC000000002"}, {"section_code", "S2"}, {"field_code", "DAT"}});
    // The parameter DAT has type 2, for which the editor shows the date edit and hides the text
    // edit. The date is set through the control and must reach field_value as text.
    TRun run = Run(Request(Order93()), {}, [](TfrmEditSecLine& editor) {
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("Введите код и значение параметра"));
        EXPECT_EQ(editor.ParamEditor(), pveDate);
        EXPECT_TRUE(editor.edNewValueD->isVisible());
        EXPECT_FALSE(editor.edNewValueT->isVisible());
        editor.edNewValueD->SetDate(QDate(2026, 3, 5));
        return true;
    });
    EXPECT_TRUE(run.accepted);
    EXPECT_EQ(Field(QStringLiteral("field_value")), QStringLiteral("2026-03-05"));
    // Posted so that the second showing starts from a stored line and has to turn the text back
    // into a date.
    lines->Post();

    // Edited again, the stored date is shown and kept.
    run = Run(Request(Order93()), {}, [](TfrmEditSecLine& editor) {
        EXPECT_EQ(editor.edNewValueD->Date(), QDate(2026, 3, 5));
        return true;
    });
    EXPECT_TRUE(run.accepted);
    // The editor put the browsing line into edit state by itself and leaves it there after OK;
    // posting is left to the list.
    EXPECT_EQ(lines->State(), dsEdit);
    EXPECT_EQ(Field(QStringLiteral("field_value")), QStringLiteral("2026-03-05"));
    lines->Cancel();

    // An intermediary parameter takes its value from the intermediaries.
    AppendLine({{"field_code", "_US_INTERMED"}, {"field_value", "INT001"}});
    run = Run(Request(Order93()), {}, [](TfrmEditSecLine& editor) {
        EXPECT_EQ(editor.ParamEditor(), pveCode);
        EXPECT_TRUE(editor.ParamValueEdit->Found());
        // The name comes from the intermediaries row with the code INT001, so the value was looked
        // up and not just shown.
        EXPECT_EQ(editor.UserValueEdit->text(), QStringLiteral("Посредник первый"));
        EXPECT_EQ(editor.edParamName->text(), QStringLiteral("Посредник"));
        return false;
    });
    lines->Cancel();
}

// Changing the account empties the section of the row and keeps what was
// typed; the parameters then are those of an account.
TEST_F(SecLineEditorTest, AChangedAccountEmptiesTheSectionAndNarrowsTheParameters)
{
    OpenOrder order(QStringLiteral("93"));
    // Uses the stored line, which is browsing, because the test is also about how the editor takes
    // over an existing row with its section.
    lines->First();
    ASSERT_EQ(lines->State(), dsBrowse);
    Run(Request(Order93()), {}, [this](TfrmEditSecLine& editor) {
        // The editor put the row into edit state and kept its section.
        EXPECT_EQ(lines->State(), dsEdit);
        // The stored section is s1; the control shows it in capitals.
        EXPECT_EQ(editor.edSection->Text(), QStringLiteral("S1"));
        // Emptied first, or the keys would be added to the stored account.
        editor.edDepoAccCE->Edit()->clear();
        QTest::keyClicks(editor.edDepoAccCE->Edit(), QStringLiteral("ACC000000009"));
        EXPECT_EQ(editor.edDepoAccCE->Text(), QStringLiteral("ACC000000009"));
        EXPECT_EQ(editor.edSection->Text(), QString());
        // The section must be gone from the row as well as from the control, or the line would be
        // saved with a section of the former account.
        EXPECT_EQ(Field(QStringLiteral("section_code")), QString());
        // The caption holds the full account, so it was renewed with the last key and not just at
        // the first change.
        EXPECT_EQ(editor.edSection->CaptionDialog, QStringLiteral("Разделы по счёту ACC000000009"));
        // Of the account's parameters TXT is one, LST (of a section) is not.
        editor.ceChangeParam->SetCodeStr(QStringLiteral("LST"));
        EXPECT_FALSE(editor.ceChangeParam->Found());
        editor.ceChangeParam->SetCodeStr(QStringLiteral("TXT"));
        EXPECT_TRUE(editor.ceChangeParam->Found());
        return false;
    });
    lines->Cancel();
}

// What can be typed: the ranges of the pledge, the characters of the number
// and the priority, the priority shut while going out.
TEST_F(SecLineEditorTest, TypedValuesOutsideTheirRulesAreUndoneOrRefused)
{
    OpenOrder order(QStringLiteral("01"));
    TSecLinePanels panels = WithDirection();
    panels.Zalog = true;
    panels.Obligation = true;
    // No quantity is given on purpose, so that the editor has to fill it in.
    AppendLine({{"SEC_CODE", "SEC1"}, {"field_value", "COLI"}, {"price_types_priority", "MARKET"}});
    const TRun run = Run(Request(panels), {}, [this](TfrmEditSecLine& editor) {
        // With the direction shown an empty quantity becomes 0.
        EXPECT_EQ(Field(QStringLiteral("Quantity")), QStringLiteral("0"));
        // Two ways of refusing are mixed here. In "100.5" the last key makes the value exceed 100,
        // so it is undone with a message and "100." stays; the letter after -12 is undone with a
        // message too. The deal number and the priority drop their wrong characters without a
        // word, so 12a3; leaves 123, and ;CL*O_SE added to MARKET leaves MARKET;CLOSE.
        const struct
        {
            QLineEdit* edit;
            const char* typed;
            const char* shown;
        } typing[] = {
            {editor.edDiscount_i, "100", "100"},   {editor.edDiscount_o, "100.5", "100."},
            {editor.edMax_cost, "-12a", "-12"},    {editor.edRegNo, "12a3;", "123"},
            {editor.edPriceTypesPriority, ";CL*O_SE", "MARKET;CLOSE"},
        };
        for (const auto& t : typing) {
            SCOPED_TRACE(t.typed);
            // The keys are added to the text already there, which is why the priority result
            // begins with the MARKET of the line.
            t.edit->setFocus();
            QTest::keyClicks(t.edit, QString::fromLatin1(t.typed));
            EXPECT_EQ(t.edit->text(), QString::fromLatin1(t.shown));
        }
        // Going out shuts the priority and empties it; coming in opens it.
        editor.rgColoColi->findChildren<QRadioButton*>().at(1)->click();
        EXPECT_EQ(Field(QStringLiteral("field_value")), QStringLiteral("COLO"));
        EXPECT_TRUE(editor.edPriceTypesPriority->ReadOnly());
        EXPECT_EQ(editor.edPriceTypesPriority->text(), QString());
        editor.rgColoColi->findChildren<QRadioButton*>().at(0)->click();
        EXPECT_FALSE(editor.edPriceTypesPriority->ReadOnly());
        // The deal group shows its name.
        QTest::keyClicks(editor.edObligationType->Edit(), QStringLiteral("G1"));
        EXPECT_EQ(editor.Edit2->text(), QStringLiteral("Сделки РЕПО"));
        return false;
    });
    // Just the two numeric refusals may speak, in the order of the typing; any message from the
    // silent edits or from the change of direction would make the list longer.
    EXPECT_EQ(Texts(run), QStringList({QStringLiteral("Значение должно быть > 0 и <= 100%"),
                                       QStringLiteral("Неверное или слишком большое число")}));
    lines->Cancel();
}

// The quantity goes from the edit into the line as an exact decimal.
TEST_F(SecLineEditorTest, TheQuantityIsKeptExactly)
{
    OpenOrder order(QStringLiteral("01"));
    // The value typed below has 18 digits before the point and 14 after it. A double holds about
    // 15 to 17 significant digits, so any step through one would change the 32.
    AppendLine({{"SEC_CODE", "SEC1"}});
    const TRun run = Run(Request(CodeAndQuantity()), {}, [](TfrmEditSecLine& editor) {
        editor.edSecQuantity->setFocus();
        QTest::keyClicks(editor.edSecQuantity, QStringLiteral("123456789012345678.12345678901234"));
        // The event is sent directly, since a real change of focus depends on the window being
        // active. sendEvent returns only when the edit has handled it, so the value is in place
        // before OK is pressed.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(editor.edSecQuantity, &out);
        return true;
    });
    EXPECT_TRUE(run.accepted);
    lines->Post();
    // Kept as the edit shows it, with the program's decimal separator.
    QString stored = Field(QStringLiteral("Quantity"));
    // The replacement changes stored itself and yields it, so the comparison holds with a comma or
    // a point as the separator.
    EXPECT_EQ(stored.replace(QLatin1Char(','), QLatin1Char('.')), QStringLiteral("123456789012345678.12345678901234"));
}

// Leaving the code with a code not in the directory warns, except for the
// orders that carry other codes.
TEST_F(SecLineEditorTest, LeavingAnUnknownCodeWarnsUnlessTheOrderCarriesOtherCodes)
{
    // Type 01 expects securities from the directory and warns; type 19/4 may carry other codes and
    // stays silent on the same typing.
    for (const char* orderType : {"01", "19/4"}) {
        SCOPED_TRACE(orderType);
        OpenOrder order(QString::fromLatin1(orderType));
        AppendLine({});
        const TRun run = Run(Request(CodeAndQuantity()), {}, [](TfrmEditSecLine& editor) {
            // Typing alone must not warn, as each unfinished code is unknown too. The warning
            // belongs to the focus leaving the inner line edit, which is where the event goes.
            QTest::keyClicks(editor.edSecCode->Edit(), QStringLiteral("NOSUCH"));
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(editor.edSecCode->Edit(), &out);
            // OK is not pressed, because its own check of the code could add a message and hide
            // which step had spoken.
            return false;
        });
        EXPECT_EQ(Texts(run), QString::fromLatin1(orderType) == QLatin1String("01")
                                  ? QStringList({QStringLiteral(
                                        "Код ценной бумаги 'NOSUCH' не найден в справочнике ценных бумаг")})
                                  : QStringList());
        lines->Cancel();
    }
}

// A read-only list shows the line with nothing to change and leaves the row browsing.
TEST_F(SecLineEditorTest, AReadOnlyEditorChangesNothing)
{
    OpenOrder order(QStringLiteral("93"));
    // The stored line has the parameter TXT with a value, so there is something to show and
    // something that could be changed.
    lines->First();
    TSecLineEditRequest request = Request(Order93());
    request.ReadOnly = true;
    Run(request, {}, [this](TfrmEditSecLine& editor) {
        // An editable request puts the same line into edit state on opening. Here it must not,
        // because that alone would mark the row as being changed.
        EXPECT_EQ(lines->State(), dsBrowse);
        EXPECT_TRUE(editor.edDepoAccCE->ReadOnly());
        EXPECT_TRUE(editor.edSection->ReadOnly());
        EXPECT_TRUE(editor.ceChangeParam->ReadOnly());
        EXPECT_TRUE(editor.edNewValueT->isReadOnly());
        // The value is still displayed: read-only shuts the edit but does not empty it.
        EXPECT_EQ(editor.edNewValueT->text(), QStringLiteral("старое"));
        return false;
    });
    // Checked again after closing. As the row was not touched, this test needs no Cancel.
    EXPECT_EQ(lines->State(), dsBrowse);
}

} // namespace
