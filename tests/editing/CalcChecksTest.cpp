// Calculated checks: procedures that declare checks from the values of other
// fields, run for all fields or for the fields whose dependencies changed.
#include "ErrorOf.h"

#include "editing/checks/CalcChecks.h"

#include <gtest/gtest.h>

namespace {

// A component that records what is done to it.
class RecordingComponent : public ISetChecksInterface
{
public:
    // Passes the component itself as the target of the rebuild together with its registered
    // procedures, so the order of the logged lines comes from UpdateChecksOf and not from this
    // class.
    void UpdateChecks(const QStringList& fieldNames) override { UpdateChecksOf(*this, procs, fieldNames); }
    TCustomCheckItem* AddCheck(const QString& AFieldName, const QString& ACaption, TCustomCheckType ACheckType,
                               const QString&, const QString& ACustomErrStr) override
    {
        // The first arg call fills %1 and %2 in one step, the next two fill what is left. An empty
        // error text leaves the line ending in a space, and expected lines must keep that space.
        calls << QStringLiteral("add %1 %2 %3 %4").arg(AFieldName, ACaption).arg(ACheckType).arg(ACustomErrStr);
        // The procedures below ignore the returned item. One that went on to set a property of it
        // could not run against this component.
        return nullptr;
    }
    void SetChecksForFields(const QStringList& fieldNames) override
    {
        calls << QStringLiteral("own ") + fieldNames.join(QLatin1Char(','));
    }
    void DeleteChecksOfFields(const QStringList& fieldNames) override
    {
        // Names are checked before the line is logged, so a list refused here by an exception
        // leaves no trace in calls.
        CheckNamesGiven(fieldNames);
        calls << QStringLiteral("delete ") + fieldNames.join(QLatin1Char(','));
    }
    void MarkEdits() override { calls << QStringLiteral("mark"); }
    void RegisterCheckProc(const TCalcChecksProc& proc) override { procs.Add(proc); }

    TCalcChecksList procs;
    QStringList calls;
};

// A frame whose deal date is required while the deal reference is filled.
class DealFrame
{
public:
    explicit DealFrame(QString name) : m_name(std::move(name)) {}
    void DealChecks(ISetChecksInterface& component, const QStringList& fieldNames)
    {
        // Logged before the field filter, so seenBy tells which object's procedure ran even when
        // it declared nothing.
        seenBy << m_name;
        // Two conditions must hold: the field is among those asked for, where an empty list stands
        // for all fields, and the reference is filled.
        if (CheckListContains(fieldNames, QStringLiteral("deal_date")) && referenceFilled)
            component.AddCheck(QStringLiteral("deal_date"), QStringLiteral("Дата сделки"), ctRequired, QString(),
                               QStringLiteral("При заполнении поля «Референс» обязательно должно быть заполнено поле "
                                              "«Дата сделки»"));
    }
    void Other(ISetChecksInterface& component, const QStringList& fieldNames)
    {
        if (CheckListContains(fieldNames, QStringLiteral("amount")))
            component.AddCheck(QStringLiteral("amount"), QStringLiteral("Сумма"), ctOnlyNumerals, QString(), QString());
    }

    // Plays the value of the other field. Turning it off between runs takes the deal date check
    // away.
    bool referenceFilled = true;
    QStringList seenBy;

private:
    QString m_name;
};

TEST(CalcChecks, TheSameProcedureOfAnotherObjectIsTheEntryAlreadyThere)
{
    DealFrame first(QStringLiteral("first")), second(QStringLiteral("second"));
    TCalcChecksList list;
    EXPECT_EQ(list.Add(TCalcChecksProc::Of<&DealFrame::DealChecks>(&first)), 0);
    EXPECT_EQ(list.Add(TCalcChecksProc::Of<&DealFrame::Other>(&first)), 1);
    // The answer is 0, the index of the entry made for the first object: the method is compared,
    // the object is not.
    EXPECT_EQ(list.Add(TCalcChecksProc::Of<&DealFrame::DealChecks>(&second)), 0);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Item(0).CalcChecksProc.Object(), &first);

    RecordingComponent component;
    // An empty name list runs the procedures for all fields. DealChecks is entered once, on the
    // first object, and Other does not write to seenBy.
    list.Execute(component, {});
    EXPECT_EQ(first.seenBy, QStringList{QStringLiteral("first")});
    EXPECT_TRUE(second.seenBy.isEmpty());
}

TEST(CalcChecks, RebuildingNamedFieldsDeletesDeclaresAndMarks)
{
    DealFrame frame(QStringLiteral("frame"));
    RecordingComponent component;
    component.RegisterCheckProc(TCalcChecksProc::Of<&DealFrame::DealChecks>(&frame));
    component.RegisterCheckProc(TCalcChecksProc::Of<&DealFrame::Other>(&frame));

    component.UpdateChecks({QStringLiteral("deal_date")});
    // Old checks go before new ones are declared, and edits are marked last, once the set is
    // complete. Other adds no line because amount was not named.
    EXPECT_EQ(component.calls,
              (QStringList{QStringLiteral("delete deal_date"), QStringLiteral("own deal_date"),
                           QStringLiteral("add deal_date Дата сделки %1 При заполнении поля «Референс» обязательно "
                                          "должно быть заполнено поле «Дата сделки»")
                               .arg(ctRequired),
                           QStringLiteral("mark")}));

    // All fields: every procedure declares what it handles.
    component.calls.clear();
    frame.referenceFilled = false;
    // Execute on the list only declares: no delete, own or mark line appears. With the reference
    // empty, DealChecks adds nothing and amount remains.
    component.procs.Execute(component, {});
    EXPECT_EQ(component.calls, (QStringList{QStringLiteral("add amount Сумма %1 ").arg(ctOnlyNumerals)}));
}

TEST(CalcChecks, NamesAreComparedExactlyAndMayNotBeEmpty)
{
    EXPECT_TRUE(CheckListContains({}, QStringLiteral("deal_date")));
    EXPECT_TRUE(CheckListContains({QStringLiteral("amount"), QStringLiteral("deal_date")}, QStringLiteral("deal_date")));
    // Case matters here, unlike in TCheckCollection, where field names match in either case.
    EXPECT_FALSE(CheckListContains({QStringLiteral("Deal_Date")}, QStringLiteral("deal_date")));

    RecordingComponent component;
    // One empty name spoils the whole list: amount, though valid and first, is not processed
    // either.
    EXPECT_EQ(ErrorOf<ECalcChecksException>([&] { component.UpdateChecks({QStringLiteral("amount"), QString()}); }),
              QStringLiteral("Пустое имя \"чека\""));
    EXPECT_TRUE(component.calls.isEmpty());
}

} // namespace
