/*
 * Shows the filter panels that the database assigns to a document category and turns their state
 * into SQL conditions. The constructor builds the panels hidden; SetDocCategory shows those listed
 * in doc_filters and then fills their choosers, an order that matters because FillChoices looks at
 * which panels are shown. GetFilterLine reads the same panels, resolves the chosen texts to codes
 * and hands them to FilterConditions. GetFilterFrame keeps a frame per category, so choices
 * survive switching between categories, until FreeFilterFrames deletes them.
 */
#include "mainwindow/doclist/FilterFrame.h"

#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "core/data/SqlDialect.h"
#include "core/settings/ParamStores.h"
#include "mainwindow/doclist/DatePeriods.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVBoxLayout>

namespace {

// The values fill the ? markers in order. The result is forward-only, so callers read it once from
// front to back and copy out what they need.
QSqlQuery Select(const QSqlDatabase& connection, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q(connection);
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw Exception(q.lastError().text());
    return q;
}

// Undoes the texts made by dashed in FillChoices: "3FMQ01 - Name" gives "3FMQ01". The first
// separator counts, so a name may contain another one.
QString CodeBeforeDash(const QComboBox* box)
{
    return box->currentText().section(QStringLiteral(" - "), 0, 0);
}

// A chooser whose list is filled anew each time it drops down.
class TDropDownCombo : public QComboBox
{
public:
    using QComboBox::QComboBox;
    std::function<void()> onDropDown;

protected:
    void showPopup() override
    {
        if (onDropDown) {
            // A failed fill is reported and the list stays shut; the exception must not travel on
            // into Qt's event handling. For the action types this also covers a category that has
            // no source table.
            try {
                onDropDown();
            } catch (const Exception& e) {
                MsgWarning(e.message());
                return;
            }
        }
        QComboBox::showPopup();
    }
};

// Guarded pointers are kept because a frame placed in a window is deleted along with it; its entry
// then reads as null.
std::vector<std::pair<QString, QPointer<TfrmFilterDoc>>>& Frames()
{
    static std::vector<std::pair<QString, QPointer<TfrmFilterDoc>>> frames;
    return frames;
}

// A ready-made box can be passed in, which is how the action-type chooser gets its drop-down hook.
// The panel must not have a layout yet, as this sets one.
QComboBox* NewCombo(QWidget* panel, const QString& caption, QComboBox* box = nullptr)
{
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(new QLabel(caption, panel));
    if (!box)
        box = new QComboBox(panel);
    box->setMinimumWidth(220);
    layout->addWidget(box, 1);
    return box;
}

} // namespace

TCodeList::TCodeList(const QSqlDatabase& connection, const QString& sqlStatement, const QString& fieldName,
                     const QString& fieldCode)
{
    QSqlQuery q = Select(connection, sqlStatement);
    // Each entry is one "code=name" text.
    while (q.next())
        append(q.value(fieldCode).toString() + QLatin1Char('=') + q.value(fieldName).toString());
}

TfrmFilterDoc::TfrmFilterDoc(const QSqlDatabase& connection, QWidget* parent) : QWidget(parent), FConnection(connection)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    FTopPanel = new QWidget(this);
    layout->addWidget(FTopPanel);
    auto* top = new QHBoxLayout(FTopPanel);
    top->setContentsMargins(4, 2, 4, 2);
    cbOnlyMy = new QCheckBox(QStringLiteral("Только с моим участием"), FTopPanel);
    top->addWidget(cbOnlyMy);
    FTopPanel->setFixedHeight(24);
    // The top panel is registered by hand because it is not made by AddPanel; without this entry
    // its mnemonic would match nothing.
    FPanels.emplace_back(QStringLiteral("OnlyMy"), FTopPanel);

    cbStatus = NewCombo(AddPanel("Status", 26), QStringLiteral("Состояние документа"));
    cbOrder = NewCombo(AddPanel("Order", 26), QStringLiteral("Тип операции"));

    QWidget* corp = AddPanel("CrpAct", 80);
    auto* corpLayout = new QVBoxLayout(corp);
    corpLayout->setContentsMargins(4, 2, 4, 2);
    // The box and the two date fields are handed back through references, because the period
    // objects created further down need them.
    auto periodRow = [&](QWidget* owner, QVBoxLayout* into, const QString& caption, QComboBox*& box, QDateEdit*& from,
                         QDateEdit*& to) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(caption, owner));
        box = new QComboBox(owner);
        from = new QDateEdit(owner);
        to = new QDateEdit(owner);
        row->addWidget(box);
        row->addWidget(from);
        row->addWidget(to);
        into->addLayout(row);
    };
    QDateEdit *kdFrom, *kdTo, *fixFrom, *fixTo, *finFrom, *finTo;
    periodRow(corp, corpLayout, QStringLiteral("Плановая дата \r\nвыплаты"), FKDPeriodBox, kdFrom, kdTo);
    periodRow(corp, corpLayout, QStringLiteral("Дата фиксации"), FFixPeriodBox, fixFrom, fixTo);
    auto* caRow = new QHBoxLayout;
    caRow->addWidget(new QLabel(QStringLiteral("Тип КД"), corp));
    cbCAType = new QComboBox(corp);
    caRow->addWidget(cbCAType, 1);
    corpLayout->addLayout(caRow);

    QWidget* advice = AddPanel("Advice", 54);
    auto* adviceLayout = new QVBoxLayout(advice);
    adviceLayout->setContentsMargins(4, 2, 4, 2);
    periodRow(advice, adviceLayout, QStringLiteral("Срок приёма \r\nраспоряжений"), FFinishPeriodBox, finFrom, finTo);
    auto* provRow = new QHBoxLayout;
    provRow->addWidget(new QLabel(QStringLiteral("Обязательность раскрытия"), advice));
    cbProvision = new QComboBox(advice);
    provRow->addWidget(cbProvision, 1);
    adviceLayout->addLayout(provRow);

    cbFormCode = NewCombo(AddPanel("fcode", 26), QStringLiteral("Код формы"));
    QWidget* actionPanel = AddPanel("CAType", 26);
    auto* actionBox = new TDropDownCombo(actionPanel);
    actionBox->onDropDown = [this] { FillActionTypes(); };
    cbActionType = NewCombo(actionPanel, QStringLiteral("Тип КД/Тип собрания"), actionBox);
    cbIso = NewCombo(AddPanel("ISO", 26), QStringLiteral("Тип сообщения \r\nISO"));
    cbRead = NewCombo(AddPanel("dread", 26), QStringLiteral("Прочитано"));
    layout->addStretch(1);

    // The period objects take the end date before the start date, the reverse of the order in
    // which the row shows them.
    FKDPeriod = std::make_unique<TDatePeriodBack>(FKDPeriodBox, QStringLiteral("event_date"), kdTo, kdFrom);
    FFixPeriod = std::make_unique<TDatePeriodBack>(FFixPeriodBox, QStringLiteral("fixing_dat"), fixTo, fixFrom);
    FFinishPeriod = std::make_unique<TDatePeriodForward>(FFinishPeriodBox, QStringLiteral("finish_dat"), finTo, finFrom);

    // These entries serve until the list is first dropped down; FillActionTypes then replaces them
    // with the values found in the database.
    cbActionType->addItems({QStringLiteral("Все"), QStringLiteral("XMET"), QStringLiteral("GMET"), QStringLiteral("MIXD"),
                            QStringLiteral("SPCL")});
    for (auto& [name, panel] : FPanels)
        panel->hide();
}

TfrmFilterDoc::~TfrmFilterDoc() = default;

// Panels are laid out and registered in the order of the calls, which is also the order
// VisibleMnemonics reports.
QWidget* TfrmFilterDoc::AddPanel(const char* mnemonic, int height)
{
    auto* panel = new QWidget(this);
    panel->setFixedHeight(height);
    layout()->addWidget(panel);
    FPanels.emplace_back(QString::fromLatin1(mnemonic), panel);
    return panel;
}

// isHidden tells whether the panel itself was hidden. isVisible would also be false while the
// frame is not on the screen, and the filter would then yield no conditions.
QStringList TfrmFilterDoc::VisibleMnemonics() const
{
    QStringList names;
    for (const auto& [name, panel] : FPanels)
        if (!panel->isHidden())
            names << name;
    return names;
}

void TfrmFilterDoc::SetDocCategory(int value)
{
    // Asking for the current category again costs no query and keeps the user's choices.
    if (value == FDocCategory)
        return;
    FDocCategory = value;
    for (auto& [name, panel] : FPanels)
        panel->hide();
    fnOrder.clear();
    QSqlQuery q = Select(FConnection, QStringLiteral("SELECT filter_mnemonic, Filter_field  FROM doc_filters  WHERE doc_category = ?"),
                         {value});
    while (q.next()) {
        const QString mnemonic = q.value(0).toString();
        // A mnemonic without a panel of that name is ignored.
        for (auto& [name, panel] : FPanels)
            if (name == mnemonic)
                panel->show();
        if (mnemonic == QLatin1String("Order"))
            fnOrder = q.value(1).toString();
    }
    FTopPanel->setVisible(VisibleMnemonics().contains(QStringLiteral("OnlyMy")));
    // With only Status and Order shown this gives 5 + 26 + 26 = 57.
    FOptimalHeight = 5;
    for (const auto& [name, panel] : FPanels)
        if (!panel->isHidden())
            FOptimalHeight += panel->height();
    // This comes after the panels are shown, because the choosers of hidden panels are left empty
    // to save their queries.
    FillChoices();
}

// The leading entry puts "no restriction" at index 0; GetFilterLine relies on that by testing for
// an index above 0.
QStringList TfrmFilterDoc::Strings(const QString& sql, const std::function<QString(const QSqlQuery&)>& text) const
{
    QStringList items{QStringLiteral("Все")};
    QSqlQuery q = Select(FConnection, sql);
    while (q.next())
        items << text(q);
    return items;
}

void TfrmFilterDoc::FillChoices()
{
    {
        QSqlQuery q = Select(FConnection, QStringLiteral("select doc_type, code from doc_categories where doc_category_id = ?"),
                             {FDocCategory});
        // The values are copied out before Strings runs the next statement on the connection. A
        // category that is not found gets an empty code, which leaves it without action types and
        // with a single ISO entry.
        const bool found = q.next();
        const QString docType = found ? q.value(0).toString() : QString();
        FDocCategoryCode = found ? q.value(1).toString() : QString();
        auto description = [](const QSqlQuery& r) { return r.value(QStringLiteral("description")).toString(); };
        cbStatus->clear();
        // With a document type only its own statuses are offered, otherwise every status marked as
        // filtered.
        if (!docType.isEmpty())
            cbStatus->addItems(Strings(QStringLiteral("select s.* from doc_status s inner join doc_type2status ts on s.doc_status = "
                                                      "ts.doc_status where filtered = 1 and ts.doc_type = %1 order by description")
                                           .arg(TextToSQL(docType)),
                                       description));
        else
            cbStatus->addItems(Strings(QStringLiteral("select * from doc_status where filtered = 1 order by description"), description));
    }
    // The pointers captured are to string literals, so they outlive the returned function.
    auto dashed = [](const char* code, const char* name) {
        return [=](const QSqlQuery& r) {
            return r.value(QString::fromLatin1(code)).toString() + QStringLiteral(" - ") + r.value(QString::fromLatin1(name)).toString();
        };
    };
    const QStringList visible = VisibleMnemonics();
    cbOrder->clear();
    if (visible.contains(QStringLiteral("Order")))
        cbOrder->addItems(Strings(QStringLiteral("select order_type_id, order_name from order_codes where doc_type='ORDER' order by "
                                                 "order_type_id"),
                                  dashed("order_type_id", "order_name")));
    cbCAType->clear();
    if (visible.contains(QStringLiteral("CrpAct")))
        cbCAType->addItems(Strings(QStringLiteral("select * from v_partad_dicts where partad_dict_id = 'EVNT' order by display_order"),
                                   dashed("partad_code", "display_value")));
    cbProvision->clear();
    if (visible.contains(QStringLiteral("Advice"))) {
        // The list is read once per frame. The flag is set after the read, so that a failed read
        // is tried again next time.
        if (!FProvisionRead) {
            FProvisionType = TCodeList(FConnection, QStringLiteral("select * from display_values where group_id='OL' and field_name = 'provision'"),
                                       QStringLiteral("display_value"), QStringLiteral("field_value"));
            FProvisionRead = true;
        }
        // The empty entry takes index 0 and means no restriction, so list entry i stands at index
        // i + 1 in the chooser.
        cbProvision->addItem(QString());
        for (int i = 0; i < FProvisionType.size(); ++i)
            cbProvision->addItem(FProvisionType.Name(i));
    }
    cbFormCode->clear();
    if (visible.contains(QStringLiteral("fcode")))
        cbFormCode->addItems(Strings(QStringLiteral("select code, description from dl_form_code where code in (select distinct "
                                                    "form_code from dl_form_code_order_code where order_type_id in "
                                                    "('3FMQ01','3FMQ02','3FMQ03','3FMQ04')) order by code"),
                                     dashed("code", "description")));
    cbRead->clear();
    // The order is fixed: GetFilterLine passes the index on as readState, where 1 is read and 2 is
    // unread.
    cbRead->addItems({QStringLiteral("все"), QStringLiteral("прочитано"), QStringLiteral("непрочитано")});
    cbIso->clear();
    cbIso->addItems(IsoMessageChoices(FDocCategoryCode));
}

void TfrmFilterDoc::FillActionTypes()
{
    // Both the statement and its rows are obtained before the chooser is cleared, so an exception
    // leaves the old list and choice in place.
    const QString sql = ActionTypeListSql(FDocCategoryCode);
    QStringList items{QStringLiteral("Все")};
    QSqlQuery q = Select(FConnection, sql);
    // Empty types are left out, because FilterConditions takes an empty action type to mean no
    // restriction.
    while (q.next())
        if (!q.value(0).toString().isEmpty())
            items << q.value(0).toString();
    cbActionType->clear();
    cbActionType->addItems(items);
}

// Appends to text, which must already hold a where clause, since the conditions begin with "and".
// Choosers of hidden panels are passed over, so their contents have no effect.
void TfrmFilterDoc::GetFilterLine(QString& text) const
{
    const QStringList visible = VisibleMnemonics();
    TFilterChoices c;
    c.onlyMy = visible.contains(QStringLiteral("OnlyMy")) && cbOnlyMy->isChecked();
    // Without a parameter store the user id is 0; it is used only when the participation box is
    // ticked.
    c.userId = ParamStore() ? ParamStore()->GetPBNID(QStringLiteral("UserID"), 0) : 0;
    if (visible.contains(QStringLiteral("Status")) && cbStatus->currentIndex() > 0) {
        // The chooser holds descriptions only, so the code is looked up again. A description no
        // longer found leaves the code empty and adds no condition.
        QSqlQuery q = Select(FConnection, QStringLiteral("select DOC_STATUS from doc_status where filtered = 1 and DESCRIPTION = ?"),
                             {cbStatus->currentText()});
        c.statusCode = q.next() ? q.value(0).toString() : QString();
    }
    if (visible.contains(QStringLiteral("Order")) && cbOrder->currentIndex() > 0) {
        c.orderField = fnOrder;
        c.orderType = CodeBeforeDash(cbOrder);
    }
    // The periods apply whenever the panel is shown, even if the type stays at its first entry.
    if (visible.contains(QStringLiteral("CrpAct"))) {
        c.corpActionsShown = true;
        c.paymentPeriodSql = FKDPeriod->GetSQLString();
        c.fixingPeriodSql = FFixPeriod->GetSQLString();
        if (cbCAType->currentIndex() > 0)
            c.corpActionType = CodeBeforeDash(cbCAType);
    }
    if (visible.contains(QStringLiteral("Advice"))) {
        c.adviceShown = true;
        c.deadlinePeriodSql = FFinishPeriod->GetSQLString();
        // Index 0 is the empty entry added in FillChoices, so chooser index 1 is the first code,
        // number 0.
        if (cbProvision->currentIndex() > 0)
            c.provision = FProvisionType.Code(cbProvision->currentIndex() - 1);
    }
    if (visible.contains(QStringLiteral("fcode")) && cbFormCode->currentIndex() > 0)
        c.formCode = CodeBeforeDash(cbFormCode);
    if (visible.contains(QStringLiteral("CAType")) && cbActionType->currentIndex() > 0) {
        // The alias and column come from the category's row; without one the chosen type is
        // dropped, as there would be no column to compare it with.
        if (const TActionTypeSource* s = FindActionTypeSource(FDocCategoryCode)) {
            c.actionAlias = QString::fromLatin1(s->alias);
            c.actionColumn = QString::fromLatin1(s->column);
            c.actionType = cbActionType->currentText();
        }
    }
    c.categoryCode = FDocCategoryCode;
    if (visible.contains(QStringLiteral("ISO")) && cbIso->currentIndex() > 0)
        c.isoMessage = cbIso->currentText();
    if (visible.contains(QStringLiteral("dread")))
        c.readState = cbRead->currentIndex();
    text += FilterConditions(c);
}

// A frame already made for the category is returned with its choices and the connection it was
// created with; the argument matters only for a new one. A new frame has no parent, so the caller
// has to place it in a window.
TfrmFilterDoc* GetFilterFrame(int categoryId, const QSqlDatabase& connection)
{
    const QString key = QString::number(categoryId);
    for (auto& [frameKey, frame] : Frames()) {
        // The entry of a frame deleted with its window stays in the list as null and is skipped; a
        // new frame for that category is added at the end.
        if (!frame)
            continue;
        if (frameKey == key)
            return frame;
        // Taking a frame off its parent also hides it and keeps it from being deleted with that
        // window.
        frame->setParent(nullptr);
    }
    auto* frame = new TfrmFilterDoc(connection);
    frame->SetDocCategory(categoryId);
    frame->OldVisible = false;
    frame->OldApply = false;
    Frames().emplace_back(key, frame);
    return frame;
}

// Deletes the frames that still exist, placed in a window or not; deleting a null pointer does
// nothing. Pointers obtained from GetFilterFrame are invalid afterwards, and the call has to come
// while the application object still exists, as the frames are widgets.
void FreeFilterFrames()
{
    for (auto& [key, frame] : Frames())
        delete frame.data();
    Frames().clear();
}
