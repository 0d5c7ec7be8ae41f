#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// Document categories: the tree in which the workstation lists documents. A
// category is a row of doc_categories (caption, place in the tree, sort order,
// list query); its grid columns are rows of doc_list_columns, its list filters
// rows of doc_filters, the groups that may see it rows of
// s_users_doc_categories_rights.
//
// The tree has been stored in two ways. Early databases name a category by its
// caption and link it to its parent through parent_category_id; later ones
// give every category a code and link it through parent_code. A version step
// edits one category at a time through a TDocCategory made by
// CreateDocCategory, which picks the model that the database is in.
//
// Every text that goes into a statement is quoted (apostrophes doubled).

class TDocCategory
{
public:
    virtual ~TDocCategory() = default;
    TDocCategory(const TDocCategory&) = delete;
    TDocCategory& operator=(const TDocCategory&) = delete;

    // Objects come from CreateDocCategory only: this raises "Нельзя
    // использовать конструктор, вместо этого используйте class method
    // CreateDocCategory".
    [[noreturn]] static void Create();
    // The editing object for the model in force: TNamedDocCategory when
    // doc_categories has parent_category_id (any letter case), else
    // TCodedDocCategory.
    static std::unique_ptr<TDocCategory> CreateDocCategory();

    // doc_category_id of the current category, -1 when there is none.
    int DocCategoryID() const { return FDocCategoryID; }
    // doc_category_id of its parent where an operation has learnt it, else -1.
    int ParentDocCategoryID() const { return FParentDocCategoryID; }

    // Makes the category of that caption (under a parent of that caption, when
    // one is given) the current one; false when there is none. Raises "Найдено
    // несколько категорий "<parent>/<caption>"." when there are several.
    virtual bool FindCategory(const QString& CatName, const QString& ParentCatName) = 0;
    // Makes the category of that caption current, inserting it first when it is
    // not there (caption model only).
    virtual void CreateCategory(const QString& CatName, const QString& ParentCatName, const QString& SqlStr,
                                const QString& DocType, int SortOrder) = 0;
    // Moves the current category under the category found by these captions
    // (CatName is the new parent's caption, ParentCatName the caption of its
    // parent). Raises "Категория "<parent>/<caption>" не найдена." when there is
    // no such category; the current category stays current.
    virtual void ChangeParentCategory(const QString& CatName, const QString& ParentCatName) = 0;
    // Makes the category of that code current; false when there is none
    // (code model only).
    virtual bool FindCategoryByCode(const QString& Code) = 0;
    // Adds the catalog category of that code as a bare row (code model only).
    virtual void AddCategoryByCode(const QString& Code) = 0;
    // Writes the catalog category of that code: row, columns, filters, rights
    // (code model only).
    virtual void UpdateCategoryByCode(const QString& Code) = 0;
    // Deletes the category of that code with its columns and filters (code model only).
    virtual void DelCategoryByCode(const QString& Code) = 0;
    // Gives the category DestCode a copy of the list columns of SourceCode in
    // place of its own (code model only). Nothing changes when SourceCode names
    // no category or names the same one.
    virtual void CopyColumnsToCategory(const QString& SourceCode, const QString& DestCode) = 0;

    // Runs edit with the category of that caption and parent caption current
    // when FindCategory finds it (several raise as there); afterwards no
    // category is current. The lookup and what edit does go to the server as
    // one piece, which travels with the statements a step keeps (no round trip
    // of its own): edit runs before the lookup has answered, so it may call
    // only the operations on the current category below. Should the piece fail, the lookup and the operations run one
    // by one, to raise what they raise.
    void EditIfFound(const QString& CatName, const QString& ParentCatName, const std::function<void()>& edit);
    // EditIfFound, except that a category that is not there raises
    // "Категория "<CatName>/<ParentCatName>" не найдена." (as SetCategorySql).
    void EditOrRaise(const QString& CatName, const QString& ParentCatName, const std::function<void()>& edit);
    // CreateCategory, then edit with the category found or made current, as
    // one piece like EditIfFound (the same operations allowed); afterwards no
    // category is current.
    virtual void EditCreated(const QString& CatName, const QString& ParentCatName, const QString& SqlStr,
                             const QString& DocType, int SortOrder, const std::function<void()>& edit) = 0;

    // Operations on the current category (whatever id the object holds).
    // Adds a list column; a column the key refuses as a duplicate is kept as it is.
    void AddColumn(const QString& FieldName, const QString& ColumnName, const QString& SortColumn, int OrderBy);
    void DelColumn(const QString& FieldName);
    // Renames the column where its caption is still OldColumnName.
    void RenameColumn(const QString& FieldName, const QString& OldColumnName, const QString& NewColumnName);
    void DelAllColumn();
    // Gives the current category a copy of the list columns of the category
    // found by these captions in place of its own; the current category stays
    // current. Nothing changes when no such category exists or it is the
    // current one.
    void CopyColumns(const QString& DestCatName, const QString& DestParentCatName);
    // Adds a list filter; one the category already has is ignored.
    void SetFilter(const QString& FilterMnemonic);
    void ClearFilters();
    void RenameCategory(const QString& NewCatName);
    void SetDocType(const QString& DocType);
    void UpdateSortOrder(int Value);
    // Stores the list query as one line (line breaks become blanks).
    void UpdateSQLStr(const QString& Value);
    // UpdateSQLStr(ValueSQL); the desktop-database variant is not used.
    void UpdateSQLStrAccOrSQL(const QString& ValueAcc, const QString& ValueSQL);
    // Deletes the current category's columns, filters and row.
    void DelCategory();

protected:
    TDocCategory() = default;

    // Forgets the current category and its parent, then runs a select of
    // doc_category_id values; zero rows: false; one row: it becomes
    // FDocCategoryID, true; more: raises the message.
    bool FindOne(const QString& sql, const QString& severalMessage);
    // The select of doc_category_id values that FindCategory runs.
    virtual QString FindCategorySql(const QString& CatName, const QString& ParentCatName) const = 0;
    // Raises EAssertionFailed while an edit is being recorded (the operation
    // needs an answer of the server).
    void RefuseWhileRecording() const;

    int FDocCategoryID = -1;
    int FParentDocCategoryID = -1;

private:
    // CategoryRow: a statement that changes the category's own row of
    // doc_categories, and only it, through "where doc_category_id = <id>".
    enum class TEditKind { Statement, InsertOrKeep, CategoryRow };
    // Runs the statement that text gives for the current category's id; while
    // an edit is recorded, records it instead.
    void Edit(TEditKind kind, const std::function<QString(const QString& id)>& text);
    void EditFound(const QString& CatName, const QString& ParentCatName, const std::function<void()>& edit,
                   bool raiseWhenMissing);

protected:
    // Records what edit does to the current category and sends it as one
    // piece of PL/pgSQL: head sets zelt_category_id (and zelt_categories),
    // then the operations run (under condition, when it is given). Should the
    // piece fail, resolve gives the id one statement at a time (false: the
    // operations do not run) and the operations run one by one.
    void RecordEdit(const QString& head, const QString& condition, const std::function<bool(int&)>& resolve,
                    const std::function<void()>& edit);

private:

    struct TRecordedEdits
    {
        // The PL/pgSQL of each operation, the id standing as a variable.
        QStringList plpgsql;
        // Each operation as it runs one by one, given the id.
        std::vector<std::function<void(int)>> replays;
        // The select of doc_category_id values that finds the category, when
        // the first operation may find it itself.
        QString foundBy;
        // The first operation when it changes the category's row: it finds the
        // row itself, taking its id into zelt_category_id (FOUND tells whether
        // there was one; several raise).
        QString firstFinds;
    };
    // RecordEdit's piece, given what edit recorded.
    using TPieceText = std::function<QString(const TRecordedEdits&)>;
    void Record(const QString& foundBy, const TPieceText& piece, const std::function<bool(int&)>& resolve,
                const std::function<void()>& edit);
    std::shared_ptr<TRecordedEdits> FRecorded;
};

// The caption model: categories found by caption, parents by parent_category_id.
class TNamedDocCategory : public TDocCategory
{
public:
    bool FindCategory(const QString& CatName, const QString& ParentCatName) override;
    void CreateCategory(const QString& CatName, const QString& ParentCatName, const QString& SqlStr,
                        const QString& DocType, int SortOrder) override;
    void ChangeParentCategory(const QString& CatName, const QString& ParentCatName) override;
    void EditCreated(const QString& CatName, const QString& ParentCatName, const QString& SqlStr,
                     const QString& DocType, int SortOrder, const std::function<void()>& edit) override;
    // The by-code operations raise "Функциональность не поддерживается на
    // схемах данных младше 107.".
    bool FindCategoryByCode(const QString& Code) override;
    void AddCategoryByCode(const QString& Code) override;
    void UpdateCategoryByCode(const QString& Code) override;
    void DelCategoryByCode(const QString& Code) override;
    void CopyColumnsToCategory(const QString& SourceCode, const QString& DestCode) override;

protected:
    QString FindCategorySql(const QString& CatName, const QString& ParentCatName) const override;

private:
    friend class TDocCategory;
    TNamedDocCategory() = default;
};

// The code model: categories named by code, parents by parent_code.
class TCodedDocCategory : public TDocCategory
{
public:
    // With an empty parent caption nothing is found.
    bool FindCategory(const QString& CatName, const QString& ParentCatName) override;
    // Raises "Функциональность не поддерживается на схемах данных старше 106.".
    void CreateCategory(const QString& CatName, const QString& ParentCatName, const QString& SqlStr,
                        const QString& DocType, int SortOrder) override;
    // CreateCategory: raises.
    void EditCreated(const QString& CatName, const QString& ParentCatName, const QString& SqlStr,
                     const QString& DocType, int SortOrder, const std::function<void()>& edit) override;
    void ChangeParentCategory(const QString& CatName, const QString& ParentCatName) override;
    // Raises "Найдено несколько категорий "<code>"." when several rows bear the code.
    bool FindCategoryByCode(const QString& Code) override;
    void AddCategoryByCode(const QString& Code) override;
    void UpdateCategoryByCode(const QString& Code) override;
    void DelCategoryByCode(const QString& Code) override;
    void CopyColumnsToCategory(const QString& SourceCode, const QString& DestCode) override;

protected:
    QString FindCategorySql(const QString& CatName, const QString& ParentCatName) const override;

private:
    friend class TDocCategory;
    TCodedDocCategory() = default;
};

// Writes the list query of the category of that caption and parent caption;
// raises "Категория "<caption>/<parent caption>" не найдена." when there is none.
void SetCategorySql(const QString& CatName, const QString& ParentCatName, const QString& SqlStr);
// Deletes the category of that caption (a root one when the parent caption is
// empty) with everything that hangs on it; nothing when there is none. Needs
// the code model's columns and tables.
void DeleteDocCategoryByCaption(const QString& CatName, const QString& ParentCatName);
// Deletes the category's type-code links, rights, columns, filters and row.
void DeleteDocCategoryById(int DocCategoryId);
// Rewrites every category of the statement catalog.
void UpdateAllDocCategories();
// AddCategoryByCode of the code on a new editing object.
void AddDocCategoryByCode(const QString& Code);
// UpdateCategoryByCode of the code on a new editing object.
void UpdateDocCategoryByCode(const QString& Code);
