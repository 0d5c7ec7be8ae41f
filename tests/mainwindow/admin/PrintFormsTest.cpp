// The choice of the print form a document kind shows per version: what the
// collection loads, keeps, discards and writes, and the window over it.
#include "mainwindow/admin/PrintForms.h"
#include "mainwindow/admin/PrintFormsForm.h"

#include "../MainWindowTestSupport.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

namespace {

// Kinds of the test's own, apart from those the chain registers.
constexpr int kChoice = 90001;     // several versions, more than one form for some
constexpr int kSingleForms = 90002; // every version with one form
constexpr int kOrder = 90003;      // an order kind with two forms
constexpr int kInactive = 90004;   // an inactive descriptor with two forms
constexpr int kOneVersion = 90005; // two forms, no version

class PrintFormsTest : public MainWindowDbTest
{
protected:
    void SetUp() override
    {
        MainWindowDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Exec(QStringLiteral(
            "insert into order_codes (order_type_id, order_name, doc_type) values "
            "('T77A', 'Вид с выбором', 'LETTER'), ('T77B', 'Вид без выбора', 'LETTER'), "
            "('T77C', 'Поручение с выбором', 'ORDER'), ('T77D', 'Неактивный вид', 'LETTER'), "
            "('T77E', 'Вид без версий', 'LETTER');"
            "insert into order_descriptors (order_desc_id, order_type_id, isactive) values "
            "(90001, 'T77A', 'Y'), (90002, 'T77B', 'Y'), (90003, 'T77C', 'Y'), (90004, 'T77D', 'N'), (90005, 'T77E', 'Y');"
            "insert into xml_schemas (xml_schema_id, version) values (90001, '1.0'), (90002, '2.0');"
            "insert into doc_versions (doc_version_id, order_desc_id, xml_schema_id) values "
            "(90001, 90001, 90001), (90002, 90001, 90002), (90003, 90002, 90001);"
            "insert into rpt_templates (print_form_id) select g from generate_series(90011, 90030) g;"
            "insert into rpt_rel_od (order_desc_id, print_form_id, isactive, caption, doc_version_id) values "
            "(90001, 90011, 'Y', 'Без версии А', null), (90001, 90012, 'N', 'Без версии Б', null), "
            "(90001, 90013, 'N', 'Первая А', 90001), (90001, 90014, 'Y', 'Первая Б', 90001), "
            "(90001, 90015, 'Y', 'Вторая', 90002), "
            "(90002, 90016, 'Y', 'Одна', 90003), (90002, 90017, 'Y', 'Одна без версии', null), "
            "(90003, 90018, 'Y', 'П1', null), (90003, 90019, 'N', 'П2', null), "
            "(90004, 90020, 'Y', 'Н1', null), (90004, 90021, 'N', 'Н2', null), "
            "(90005, 90022, 'N', 'Е1', null), (90005, 90023, 'Y', 'Е2', null)"));
    }

    // The kind of the collection with that descriptor; nullptr when not listed.
    static TDocPrintFormItem* Kind(const TDocWithSomePRCollection& data, int orderDescId)
    {
        for (int i = 0; i < data.Count(); ++i)
            if (data.Items(i).OrderDescId == orderDescId)
                return &data.Items(i);
        return nullptr;
    }

    // The forms stored active for the descriptor, as "version:form" (version 0 for none).
    QString ActiveRows(int orderDescId)
    {
        return Column(QStringLiteral("select coalesce(doc_version_id, 0) || ':' || print_form_id from rpt_rel_od "
                                     "where order_desc_id = %1 and isactive = 'Y' "
                                     "order by doc_version_id nulls first, print_form_id")
                          .arg(orderDescId));
    }
};

TEST_F(PrintFormsTest, OnlyActiveNonOrderKindsWithAChoiceAreLoadedWithTheirVersionsAndForms)
{
    TDocWithSomePRCollection data;
    data.LoadData();
    EXPECT_EQ(Kind(data, kSingleForms), nullptr);
    EXPECT_EQ(Kind(data, kOrder), nullptr);
    EXPECT_EQ(Kind(data, kInactive), nullptr);
    ASSERT_NE(Kind(data, kOneVersion), nullptr);

    const TDocPrintFormItem* kind = Kind(data, kChoice);
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->DocType, QStringLiteral("T77A"));
    EXPECT_EQ(kind->DocTypeCaption, QStringLiteral("Вид с выбором"));
    EXPECT_EQ(kind->VersionList.Texts, (QStringList{QStringLiteral("Не определен"), QStringLiteral("1.0"),
                                                   QStringLiteral("2.0")}));
    EXPECT_EQ(kind->VersionList.Ids, (QVector<int>{0, 90001, 90002}));
    ASSERT_EQ(kind->DocVersions.Count(), 3);
    struct Expected
    {
        int versionId;
        QStringList captions;
        QVector<int> ids;
        int active;
    };
    const Expected expected[] = {
        {0, {QStringLiteral("Без версии А"), QStringLiteral("Без версии Б")}, {90011, 90012}, 0},
        {90001, {QStringLiteral("Первая А"), QStringLiteral("Первая Б")}, {90013, 90014}, 1},
        {90002, {QStringLiteral("Вторая")}, {90015}, 0},
    };
    for (int i = 0; i < 3; ++i) {
        const TDocPrintFormVersionItem& version = kind->DocVersions.Items(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(version.DocVersionId, expected[i].versionId);
        EXPECT_EQ(version.PrintFormList.Texts, expected[i].captions);
        EXPECT_EQ(version.PrintFormList.Ids, expected[i].ids);
        EXPECT_EQ(version.IndexActiveForm(), expected[i].active);
        EXPECT_FALSE(version.Modified);
    }
    EXPECT_FALSE(kind->Modified());
}

TEST_F(PrintFormsTest, CancelReturnsToTheLastPostedChoiceAndSavingWritesOneActiveFormPerVersion)
{
    TDocWithSomePRCollection data;
    data.LoadData();
    TDocPrintFormItem* kind = Kind(data, kChoice);
    ASSERT_NE(kind, nullptr);
    TDocPrintFormVersionItem& none = kind->DocVersions.Items(0);
    TDocPrintFormVersionItem& first = kind->DocVersions.Items(1);

    // Clicks, then the window closes without OK: nothing chosen.
    none.SetIndexActiveForm(1);
    first.SetIndexActiveForm(0);
    data.Cancel();
    EXPECT_EQ(none.IndexActiveForm(), 0);
    EXPECT_EQ(first.IndexActiveForm(), 1);
    data.SaveData();
    EXPECT_EQ(ActiveRows(kChoice), QStringLiteral("0:90011,90001:90014,90002:90015"));

    // Chosen and confirmed; a later click that is cancelled returns to it.
    none.SetIndexActiveForm(1);
    first.SetIndexActiveForm(0);
    data.Post();
    first.SetIndexActiveForm(1);
    data.Cancel();
    EXPECT_EQ(none.IndexActiveForm(), 1);
    EXPECT_EQ(first.IndexActiveForm(), 0);
    EXPECT_EQ(none.ActivePrintFormCaption(), QStringLiteral("Без версии Б"));
    EXPECT_TRUE(kind->Modified());

    data.SaveData();
    EXPECT_EQ(ActiveRows(kChoice), QStringLiteral("0:90012,90001:90013,90002:90015"));
    // Another kind's rows stay as they were.
    EXPECT_EQ(ActiveRows(kOneVersion), QStringLiteral("0:90023"));

    // Loaded anew, the stored choice is the active one.
    TDocWithSomePRCollection again;
    again.LoadData();
    ASSERT_NE(Kind(again, kChoice), nullptr);
    EXPECT_EQ(Kind(again, kChoice)->DocVersions.Items(0).IndexActiveForm(), 1);
    EXPECT_EQ(Kind(again, kChoice)->DocVersions.Items(1).IndexActiveForm(), 0);
}

TEST_F(PrintFormsTest, StoredFlagsThatAreNotOneActiveFormAreSettledByAChoice)
{
    // Two forms stored active: the version is repaired on saving even without a click.
    Exec(QStringLiteral("update rpt_rel_od set isactive = 'Y' where print_form_id = 90012"));
    // No form stored active: a choice there is kept too.
    Exec(QStringLiteral("update rpt_rel_od set isactive = 'N' where print_form_id in (90013, 90014)"));
    TDocWithSomePRCollection data;
    data.LoadData();
    TDocPrintFormItem* kind = Kind(data, kChoice);
    ASSERT_NE(kind, nullptr);
    EXPECT_TRUE(kind->DocVersions.Items(0).Modified);
    EXPECT_EQ(kind->DocVersions.Items(0).IndexActiveForm(), 1);
    EXPECT_EQ(kind->DocVersions.Items(1).IndexActiveForm(), -1);

    // Saved before any choice: the version without an active form is left alone.
    data.SaveData();
    EXPECT_EQ(ActiveRows(kChoice), QStringLiteral("0:90012,90002:90015"));

    kind->DocVersions.Items(1).SetIndexActiveForm(1);
    data.Post();
    data.SaveData();
    EXPECT_EQ(ActiveRows(kChoice), QStringLiteral("0:90012,90001:90014,90002:90015"));
}

TEST_F(PrintFormsTest, ChoosingTheActiveFormAgainRewritesTheSameFlags)
{
    TDocWithSomePRCollection data;
    data.LoadData();
    TDocPrintFormItem* kind = Kind(data, kOneVersion);
    ASSERT_NE(kind, nullptr);
    kind->DocVersions.Items(0).SetIndexActiveForm(1);
    data.Post();
    // A flag changed by hand meanwhile is written back to the choice.
    Exec(QStringLiteral("update rpt_rel_od set isactive = 'Y' where print_form_id = 90022"));
    data.SaveData();
    EXPECT_EQ(ActiveRows(kOneVersion), QStringLiteral("0:90023"));
}

TEST_F(PrintFormsTest, TheWindowHidesTheVersionListOfAKindWithOneVersion)
{
    TDocWithSomePRCollection data;
    data.LoadData();
    TChangePrintFormForm form;
    form.SetData(&data);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Настройка отображения печатных форм"));
    EXPECT_EQ(form.rgPrintForms->title(), QStringLiteral(" Доступные печатные формы "));
    ASSERT_EQ(form.cbDocType->count(), data.Count());

    const auto radios = [&form] {
        QStringList texts;
        for (QRadioButton* b : form.rgPrintForms->findChildren<QRadioButton*>())
            texts << (b->isChecked() ? QStringLiteral("*") : QString()) + b->text();
        return texts;
    };
    const auto chooseKind = [&](int orderDescId) {
        for (int i = 0; i < data.Count(); ++i)
            if (data.Items(i).OrderDescId == orderDescId)
                form.cbDocType->setCurrentIndex(i);
    };

    chooseKind(kOneVersion);
    EXPECT_FALSE(form.cbVersion->isVisible());
    EXPECT_FALSE(form.lbVersion->isVisible());
    EXPECT_EQ(radios(), (QStringList{QStringLiteral("Е1"), QStringLiteral("*Е2")}));

    chooseKind(kChoice);
    EXPECT_TRUE(form.cbVersion->isVisible());
    EXPECT_TRUE(form.lbVersion->isVisible());
    EXPECT_EQ(form.cbVersion->count(), 3);
    EXPECT_TRUE(radios().isEmpty());
    form.cbVersion->setCurrentIndex(1);
    EXPECT_EQ(radios(), (QStringList{QStringLiteral("Первая А"), QStringLiteral("*Первая Б")}));

    // A click makes the form the version's active one.
    form.rgPrintForms->findChildren<QRadioButton*>().at(0)->click();
    EXPECT_EQ(Kind(data, kChoice)->DocVersions.Items(1).IndexActiveForm(), 0);
    // Shown again, the version shows the choice made.
    form.cbVersion->setCurrentIndex(0);
    form.cbVersion->setCurrentIndex(1);
    EXPECT_EQ(radios(), (QStringList{QStringLiteral("*Первая А"), QStringLiteral("Первая Б")}));
    form.cbVersion->setCurrentIndex(0);
    EXPECT_EQ(radios(), (QStringList{QStringLiteral("*Без версии А"), QStringLiteral("Без версии Б")}));
}

} // namespace
