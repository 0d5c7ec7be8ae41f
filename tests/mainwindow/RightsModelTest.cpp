/*
 * Checks the rights model against the database: rights are changed in memory, saved, and then
 * compared with the rights tables and the journal. A test first creates its group, categories and
 * rows by SQL, then opens the model and selects the group, because the model works on the rights
 * it read when opened. Check changes reach the tables only through Save, which writes the net
 * difference and a journal entry for each right added or removed. Journal entries are compared as
 * text joined by bars, with a removed name in the fourth place, an added one in the fifth, and Y
 * or N for the outcome at the end.
 */
#include "mainwindow/admin/RightsModel.h"

#include "AdminRightsTestSupport.h"

namespace {

class RightsModelTest : public AdminRightsTest
{
protected:
    // Opens the model on the rights as they are and selects the named subject.
    void OpenOn(const QString& name)
    {
        // A new model each time, so calling this again after a save shows what was really stored
        // and not what the old model remembered.
        model = std::make_unique<TPermissionsModel>();
        model->Open();
        for (int i = 0; i < model->Subjects().size(); ++i)
            if (model->Subjects()[i].fullName == name) {
                model->SelectSubject(i);
                return;
            }
        // FAIL returns from this helper only; the test goes on with no subject selected, and its
        // later failures follow from this one.
        FAIL() << "no subject " << name.toStdString();
    }
    // The pointer leads into the model's own list, so it must not be kept across another OpenOn.
    // An unknown name gives null.
    const TSubjectRow* Row(const QString& name)
    {
        for (const TSubjectRow& row : model->Subjects())
            if (row.fullName == name)
                return &row;
        return nullptr;
    }
    int Permission(const QString& code)
    {
        return Scalar(QStringLiteral("select rec_id from s_permissions where code = '%1'").arg(code)).toInt();
    }
    // A tunable category of the test's own with its document kinds; its id.
    int TunableCategory(const QString& code, const QList<int>& kinds)
    {
        // The code is put into both the caption and the code column: tuneA gives the caption
        // "Категория tuneA", which the journal entries are later expected to show.
        const int id = Scalar(QStringLiteral("insert into doc_categories (caption, code, tuneable, expandable, sort_order) "
                                             "values ('Категория %1', '%1', 'Y', 'N', 999) returning doc_category_id")
                                  .arg(code))
                           .toInt();
        for (int kind : kinds)
            Exec(QStringLiteral("insert into doc_category_doc_type_codes (doc_category_id, doc_type_code_rec_id) "
                                "values (%1, %2)")
                     .arg(id)
                     .arg(kind));
        return id;
    }
    // Kinds that no tunable category of the database holds yet.
    QList<int> Kinds(int count)
    {
        // Leaving out kinds already in a tunable category keeps the expectations exact: a kind
        // held by another one would be shared, and its journal entry would name no category.
        // Callers index up to kinds[2], so the database needs at least three free kinds.
        QList<int> kinds;
        // Column returns the rows as one text joined by commas, so the ids are split apart again.
        // The ordering makes them ascend, which later comparisons with Rows rely on.
        for (const QString& id :
             Column(QStringLiteral("select r.rec_id from doc_type_code_reference r where not exists (select 1 "
                                   "from doc_category_doc_type_codes dc join doc_categories c on c.doc_category_id = "
                                   "dc.doc_category_id where c.tuneable = 'Y' and dc.doc_type_code_rec_id = r.rec_id) "
                                   "order by r.rec_id limit %1")
                        .arg(count))
                 .split(QLatin1Char(',')))
            kinds << id.toInt();
        return kinds;
    }
    QString KindCode(int kind)
    {
        return Scalar(QStringLiteral("select order_type_id from doc_type_code_reference where rec_id = %1").arg(kind))
            .toString();
    }
    QString Rows(const QString& table, const QString& idColumn, int group)
    {
        // Takes only rows that belong to the group itself and not to a user. They are sorted by
        // id, so the joined text can be compared directly, and a group without rows gives an empty
        // text.
        return Column(QStringLiteral("select %2 from %1 where group_id = %3 and user_id is null order by %2")
                          .arg(table, idColumn)
                          .arg(group));
    }

    // Null until OpenOn is called; the helpers and tests that use it need that call first.
    std::unique_ptr<TPermissionsModel> model;
};

// A group that comes with the system can be selected and looked at, but each setter must return
// false, leave the state alone and give Save nothing to write.
TEST_F(RightsModelTest, APreinstalledGroupShowsNoAndRefusesEveryChange)
{
    OpenOn(QStringLiteral("Все справочники"));
    ASSERT_NE(Row(QStringLiteral("Все справочники")), nullptr);
    EXPECT_EQ(Row(QStringLiteral("Все справочники"))->isChangesAllowed, QStringLiteral("Нет"));
    EXPECT_EQ(Row(QStringLiteral("tester"))->isChangesAllowed, QStringLiteral("Да"));
    EXPECT_EQ(model->Subjects().first().userType, 0); // groups first
    EXPECT_TRUE(model->DefaultGroup());

    const int dictionary = Scalar(QStringLiteral("select rec_id from dictionaries where code = 'Clients'")).toInt();
    const TCheckState before = model->DictionaryState(dictionary);
    // Asks for the opposite of the present state, so the call would be a real change if it were
    // not refused.
    EXPECT_FALSE(model->SetDictionaryChecked(dictionary, before != TCheckState::Checked));
    EXPECT_FALSE(model->SetActionChecked(Permission(QStringLiteral("SIGNING")), true));
    EXPECT_FALSE(model->SetCategoryState(model->CategoryRoots().first(), TCheckState::Checked));
    EXPECT_EQ(model->DictionaryState(dictionary), before);
    model->Save();
    EXPECT_TRUE(Journal().isEmpty());
}

// A top node's state is worked out from its children, while the node may also have a row of its
// own in the table. The test covers both: checking adds rows for the children, and unchecking
// removes the node's own row too.
TEST_F(RightsModelTest, ATopActionNodeStoresOnlyItsChildrenAndUncheckingTakesItsOwnRowToo)
{
    const int group = AddGroup(QStringLiteral("Администрирование"));
    // Finds a top node through a child known by its code, so no id is fixed in the test.
    const int top = Scalar(QStringLiteral("select parent_id from s_permissions where code = 'CHANGEUSERS'")).toInt();
    // Gives the group the top node's own row before the model is opened, so that the model reads
    // it as an existing right.
    Exec(QStringLiteral("insert into s_perm_items (group_id, permission_id, relation_kind) values (%1, %2, 1)")
             .arg(group)
             .arg(top));
    OpenOn(QStringLiteral("Администрирование"));
    const QList<int> children = model->ActionNode(top).Children;
    // At least two children are needed: with a single one, checking it would already give Checked
    // and the Partial state below could not occur.
    ASSERT_GE(children.size(), 2);
    // Unchecked in spite of the stored row, because none of the children is granted.
    EXPECT_EQ(model->ActionState(top), TCheckState::Unchecked);

    ASSERT_TRUE(model->SetActionChecked(children.first(), true));
    EXPECT_EQ(model->ActionState(top), TCheckState::Partial);
    ASSERT_TRUE(model->SetActionChecked(top, true));
    EXPECT_EQ(model->ActionState(top), TCheckState::Checked);
    model->Save();
    // The top node is expected because its row was there from the start, and the children because
    // they were just checked.
    QStringList expected{QString::number(top)};
    for (int child : children)
        expected << QString::number(child);
    // Sorts by value, as the database does; sorted as text, "10" would come before "9".
    std::sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    EXPECT_EQ(Rows(QStringLiteral("s_perm_items"), QStringLiteral("permission_id"), group), expected.join(','));
    // One entry per child and none for the top node. The child checked first on its own is not
    // entered again when the whole node is checked.
    EXPECT_EQ(Journal().size(), children.size());
    EXPECT_EQ(Journal().first(), QStringLiteral("5|Добавлено разрешение|Администрирование||%1|Y")
                                     .arg(model->ActionNode(children.first()).Name));

    // Opened again so that the unchecking starts from the stored rows. The empty result shows that
    // the top node's row went with its children.
    OpenOn(QStringLiteral("Администрирование"));
    ASSERT_TRUE(model->SetActionChecked(top, false));
    model->Save();
    EXPECT_EQ(Rows(QStringLiteral("s_perm_items"), QStringLiteral("permission_id"), group), QString());
}

TEST_F(RightsModelTest, TheKindDialogChecksATunableCategoryWhollyPartlyOrNot)
{
    const int group = AddGroup(QStringLiteral("Настраиваемые"));
    const QList<int> kinds = Kinds(3);
    const int category = TunableCategory(QStringLiteral("tuneA"), kinds);
    OpenOn(QStringLiteral("Настраиваемые"));
    // The question depends on the state asked for, not on the present one: one wording for
    // selecting the node, another for clearing it.
    EXPECT_EQ(model->CategoryQuestion(category, TCheckState::Checked), QStringLiteral("Выбрать все разрешения этого узла?"));
    EXPECT_EQ(model->CategoryQuestion(category, TCheckState::Unchecked), QStringLiteral("Убрать все разрешения этого узла?"));
    EXPECT_EQ(model->DocKindRows(category).size(), 3);

    // The steps are not independent: they run one after another on the same model, each replacing
    // the set left by the one before. The category's own right is held as long as at least one of
    // its kinds is checked.
    const struct
    {
        QSet<int> checked;
        TCheckState state;
        bool categoryRight;
    } steps[] = {
        {{kinds[0], kinds[1], kinds[2]}, TCheckState::Checked, true},
        {{kinds[1]}, TCheckState::Partial, true},
        {{}, TCheckState::Unchecked, false},
        {{kinds[2]}, TCheckState::Partial, true},
    };
    for (const auto& step : steps) {
        // The set is the complete new choice, so a kind missing from it is unchecked. After all
        // three, passing only kinds[1] leaves one checked and makes the category Partial.
        model->ApplyDocKinds(category, step.checked);
        EXPECT_EQ(model->CategoryState(category), step.state);
        EXPECT_EQ(model->Current()->CategoryRightList.Holds(category), step.categoryRight);
        for (const TDocKindRow& row : model->DocKindRows(category))
            EXPECT_EQ(row.checked, step.checked.contains(row.recId)) << row.recId;
    }
    model->Save();
    // Only the last step counts: the category and kinds[2] are stored, and the kinds checked on
    // the way leave no trace in the tables or the journal.
    EXPECT_EQ(Rows(QStringLiteral("s_users_doc_categories_rights"), QStringLiteral("doc_category_id"), group),
              QString::number(category));
    EXPECT_EQ(Rows(QStringLiteral("s_users_doc_rights"), QStringLiteral("doc_type_code_rec_id"), group),
              QString::number(kinds[2]));
    // The category was granted, taken away and granted again, yet has one entry. It comes before
    // the entry of its document kind.
    EXPECT_EQ(Journal(),
              (QStringList{QStringLiteral("6|Добавлен доступ к категории документов|Настраиваемые||Категория tuneA|Y"),
                           QStringLiteral("6|В группу разрешений «Категория tuneA» добавлен документ|Категория tuneA||%1|Y")
                               .arg(KindCode(kinds[2]))}));
}

TEST_F(RightsModelTest, AKindSharedByTwoCategoriesIsOneRowShownInBoth)
{
    const int group = AddGroup(QStringLiteral("Общий тип"));
    // Of the three kinds, kinds[1] goes into both categories, while kinds[0] and kinds[2] belong
    // to one each.
    const QList<int> kinds = Kinds(3);
    const int first = TunableCategory(QStringLiteral("shareA"), {kinds[0], kinds[1]});
    const int second = TunableCategory(QStringLiteral("shareB"), {kinds[1], kinds[2]});
    OpenOn(QStringLiteral("Общий тип"));
    model->ApplyDocKinds(first, {kinds[1]});
    EXPECT_EQ(model->CategoryState(first), TCheckState::Partial);
    // The second category was not touched. It turns Partial because its state comes from the
    // kinds, and kinds[1] is now checked.
    EXPECT_EQ(model->CategoryState(second), TCheckState::Partial);
    for (const TDocKindRow& row : model->DocKindRows(second))
        EXPECT_EQ(row.checked, row.recId == kinds[1]);
    // Repeats kinds[1], since leaving it out would uncheck it in the first category as well.
    model->ApplyDocKinds(second, {kinds[1], kinds[2]});
    model->Save();
    // Two rows and not three: the right belongs to the kind, whichever category it was checked
    // through.
    EXPECT_EQ(Rows(QStringLiteral("s_users_doc_rights"), QStringLiteral("doc_type_code_rec_id"), group),
              QStringLiteral("%1,%2").arg(kinds[1]).arg(kinds[2]));
    // The shared kind belongs to no single tunable category: its entry names none.
    EXPECT_TRUE(Journal().contains(
        QStringLiteral("6|В группу разрешений «» добавлен документ|||%1|Y").arg(KindCode(kinds[1]))))
        << Journal().join('\n').toStdString();
}

// Grants a dictionary, an action and a whole category, then takes them back in the same order.
// Save must compare with the rights as read, not replay the clicks.
TEST_F(RightsModelTest, ARightAddedAndTakenAwayBeforeSavingWritesNothing)
{
    const int group = AddGroup(QStringLiteral("Передумавшие"));
    const int category = TunableCategory(QStringLiteral("undo"), Kinds(2));
    OpenOn(QStringLiteral("Передумавшие"));
    const int dictionary = Scalar(QStringLiteral("select rec_id from dictionaries where code = 'Clients'")).toInt();
    const int action = Permission(QStringLiteral("SIGNING"));
    ASSERT_TRUE(model->SetDictionaryChecked(dictionary, true));
    ASSERT_TRUE(model->SetActionChecked(action, true));
    ASSERT_TRUE(model->SetCategoryState(category, TCheckState::Checked));
    ASSERT_TRUE(model->SetDictionaryChecked(dictionary, false));
    ASSERT_TRUE(model->SetActionChecked(action, false));
    ASSERT_TRUE(model->SetCategoryState(category, TCheckState::Unchecked));
    model->Save();
    EXPECT_TRUE(Journal().isEmpty()) << Journal().join('\n').toStdString();
    // Adds up the four rights tables, so zero means that none of them holds a row of the group.
    EXPECT_EQ(Scalar(QStringLiteral("select (select count(*) from s_perm_items where group_id = %1) + "
                                    "(select count(*) from s_users_dictionaries_rights where group_id = %1) + "
                                    "(select count(*) from s_users_doc_categories_rights where group_id = %1) + "
                                    "(select count(*) from s_users_doc_rights where group_id = %1)")
                         .arg(group))
                  .toInt(),
              0);
}

// The four rights tables change together: a save that fails midway leaves
// every one of them as it was, journals every change as failed, and the same
// changes go through once the fault is gone.
TEST_F(RightsModelTest, AFailingSaveLeavesEveryRightAsItWasAndCanBeRepeated)
{
    const int group = AddGroup(QStringLiteral("Неудачники"));
    const int dictionary = Scalar(QStringLiteral("select rec_id from dictionaries where code = 'Clients'")).toInt();
    // A second dictionary, different from the one to be added. Its right is stored beforehand so
    // that the failing save contains a deletion as well as insertions.
    const int removed = Scalar(QStringLiteral("select rec_id from dictionaries where code <> 'Clients' and code not like "
                                           "'root%' order by rec_id limit 1"))
                         .toInt();
    Exec(QStringLiteral("insert into s_users_dictionaries_rights (group_id, dictionary_rec_id) values (%1, %2)")
             .arg(group)
             .arg(removed));
    OpenOn(QStringLiteral("Неудачники"));
    const int action = Permission(QStringLiteral("SIGNING"));
    ASSERT_TRUE(model->SetDictionaryChecked(removed, false));
    ASSERT_TRUE(model->SetDictionaryChecked(dictionary, true));
    ASSERT_TRUE(model->SetActionChecked(action, true));
    // The dictionaries are written first, the actions after them.
    FailOn(QStringLiteral("s_perm_items"), QStringLiteral("insert"));
    EXPECT_THROW(model->Save(), std::exception);
    // The names come from the same model after the failure, which has to remain usable.
    const QString removedName = model->DictionaryNode(removed).Name;
    const QString addedName = model->DictionaryNode(dictionary).Name;
    const QString actionName = model->ActionNode(action).Name;
    // The dictionary changes had already been carried out when the insert into the actions was
    // refused, yet they are marked N too, because they were undone together with it. The entries
    // themselves outlast the rollback.
    EXPECT_EQ(Journal(), (QStringList{QStringLiteral("7|Удален доступ к справочнику|Неудачники|%1||N").arg(removedName),
                                      QStringLiteral("7|Добавлен доступ к справочнику|Неудачники||%1|N").arg(addedName),
                                      QStringLiteral("5|Добавлено разрешение|Неудачники||%1|N").arg(actionName)}));
    EXPECT_EQ(Rows(QStringLiteral("s_users_dictionaries_rights"), QStringLiteral("dictionary_rec_id"), group),
              QString::number(removed));
    EXPECT_EQ(Rows(QStringLiteral("s_perm_items"), QStringLiteral("permission_id"), group), QString());

    // Removes the fault set up by FailOn above.
    Exec(QStringLiteral("drop trigger t_refuse_s_perm_items on s_perm_items"));
    // No check is set again: the model still holds the unsaved changes after the failure and
    // writes them now.
    model->Save();
    EXPECT_EQ(Rows(QStringLiteral("s_users_dictionaries_rights"), QStringLiteral("dictionary_rec_id"), group),
              QString::number(dictionary));
    EXPECT_EQ(Rows(QStringLiteral("s_perm_items"), QStringLiteral("permission_id"), group), QString::number(action));
    // Skips the three entries of the failed attempt; the repeated save adds its own three, now
    // marked Y.
    EXPECT_EQ(Journal().mid(3),
              (QStringList{QStringLiteral("7|Удален доступ к справочнику|Неудачники|%1||Y").arg(removedName),
                           QStringLiteral("7|Добавлен доступ к справочнику|Неудачники||%1|Y").arg(addedName),
                           QStringLiteral("5|Добавлено разрешение|Неудачники||%1|Y").arg(actionName)}));
}

// A right may be left behind by a group that no longer exists. Saving another group's change must
// remove such a row and not be stopped by it.
TEST_F(RightsModelTest, RowsOfAGroupThatNoLongerExistsGoOnSavingWithoutStoppingIt)
{
    AddGroup(QStringLiteral("Живая"));
    const int dictionary = Scalar(QStringLiteral("select rec_id from dictionaries where code = 'Clients'")).toInt();
    // Read after the group is added, so the id lies above every existing one and belongs to no
    // group.
    const int gone = Scalar(QStringLiteral("select coalesce(max(group_id), 0) + 100 from s_groups")).toInt();
    Exec(QStringLiteral("insert into s_users_dictionaries_rights (group_id, dictionary_rec_id) values (%1, %2)")
             .arg(gone)
             .arg(dictionary));
    OpenOn(QStringLiteral("Живая"));
    ASSERT_TRUE(model->SetDictionaryChecked(dictionary, true));
    model->Save();
    EXPECT_EQ(Rows(QStringLiteral("s_users_dictionaries_rights"), QStringLiteral("dictionary_rec_id"), gone), QString());
    const QString name = model->DictionaryNode(dictionary).Name;
    // The leftover row is entered as a removal with an empty group name, since there is no group
    // to take a name from, and it comes before the addition for the living group.
    EXPECT_EQ(Journal(), (QStringList{QStringLiteral("7|Удален доступ к справочнику||%1||Y").arg(name),
                                      QStringLiteral("7|Добавлен доступ к справочнику|Живая||%1|Y").arg(name)}));
}

} // namespace
