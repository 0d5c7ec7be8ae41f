#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <vector>

// Which print form a document kind shows for each of its versions, where more
// than one is registered in rpt_rel_od. The settings dialog owns the
// collection: it loads it, lets the choice window change it, keeps (Post) or
// discards (Cancel) the changes as that window closes and writes them
// (SaveData) when the settings are saved.

// Texts in list order, each with the id it stands for.
struct TIdTextList
{
    QStringList Texts;
    QVector<int> Ids;

    void Add(const QString& text, int id)
    {
        Texts << text;
        Ids << id;
    }
    int Count() const { return int(Texts.size()); }
};

// The print forms of one version of a kind.
class TDocPrintFormVersionItem
{
public:
    // The version's id; 0 stands for the rows without a version (NULL).
    int DocVersionId = 0;
    // The print forms' captions, each with its print_form_id.
    TIdTextList PrintFormList;
    // Set once a choice was made (or the stored flags need repair); never cleared.
    bool Modified = false;

    // Appends a print form as loaded; an active one becomes the active form.
    // A second active form of the same version marks the version modified, so
    // that saving leaves one.
    void AddPrintForm(int printFormId, const QString& caption, bool active);

    // The index of the active form in PrintFormList, -1 for none.
    int IndexActiveForm() const { return FIndexActiveForm; }
    // The user's choice: the version counts as modified from then on.
    void SetIndexActiveForm(int index);
    // The print_form_id of the active form; 0 for none.
    int ActivePrintFormId() const;
    // The caption of the active form; empty for none.
    QString ActivePrintFormCaption() const;

    // The current choice becomes the one Cancel returns to.
    void Post() { FOldIndexActiveForm = FIndexActiveForm; }
    // Back to the choice of the opening or of the last Post.
    void Cancel() { FIndexActiveForm = FOldIndexActiveForm; }
    // Writes the active flags of the kind's rows of this version: all "N",
    // then "Y" for the active form. Nothing when unmodified or without an
    // active form.
    void SaveData(int orderDescId) const;

    int FOldIndexActiveForm = -1;

private:
    int FIndexActiveForm = -1;
};

// The versions of one kind, in the order of their ids (the one without a version first).
class TDocPrintFormVersionCollection
{
public:
    TDocPrintFormVersionCollection();
    ~TDocPrintFormVersionCollection();

    int OrderDescId = 0;

    int Count() const { return int(m_items.size()); }
    TDocPrintFormVersionItem& Items(int index) const { return *m_items.at(size_t(index)); }
    TDocPrintFormVersionItem& Add();

    void Post();
    void Cancel();

private:
    std::vector<std::unique_ptr<TDocPrintFormVersionItem>> m_items;
};

// A document kind with a choice of print forms.
class TDocPrintFormItem
{
public:
    // The kind's order_type_id and order_name.
    QString DocType;
    QString DocTypeCaption;
    int OrderDescId = 0;
    // The versions' texts (the schema version, "Не определен" for none), each
    // with its version id; in the order of DocVersions.
    TIdTextList VersionList;
    TDocPrintFormVersionCollection DocVersions;

    // True when one of its versions is.
    bool Modified() const;

    void Post() { DocVersions.Post(); }
    void Cancel() { DocVersions.Cancel(); }
    void SaveData() const;
};

// The document kinds (other than orders, with an active descriptor) that
// have more than one print form for at least one version.
class TDocWithSomePRCollection
{
public:
    TDocWithSomePRCollection();
    ~TDocWithSomePRCollection();

    int Count() const { return int(m_items.size()); }
    TDocPrintFormItem& Items(int index) const { return *m_items.at(size_t(index)); }

    // Reads the kinds and their print forms anew from the database.
    void LoadData();
    void Post();
    void Cancel();
    // Writes the modified versions' flags in one transaction (the caller's,
    // when one is open).
    void SaveData() const;

private:
    std::vector<std::unique_ptr<TDocPrintFormItem>> m_items;
};

// The text a version without an id is listed under.
QString UndefinedVersionText();
