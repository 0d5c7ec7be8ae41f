#pragma once

#include "directories/requisites/CustomList.h"

#include <QString>
#include <QStringList>

#include <memory>

// The contract kinds of the dictionary "BASE" of one exchange schema and
// version as sorted lines "code=name". The lines are read again only when the
// schema type or the version differs (letter case ignored) from the one they
// hold, so that a grid may ask for a name in every cell it paints.
class TPartadDocType : public QStringList
{
public:
    // "-1" until the first read: no schema is named so.
    QString SchemaType = QStringLiteral("-1");
    QString Version = QStringLiteral("-1");

    // With a schema type, the kinds of that schema and version; without one,
    // the kinds of the dictionaries in use.
    void InitPartadDocTypeList(const QString& schemaType, const QString& version);
    // The name stored for the code; empty for a code not in the lines.
    QString NameOf(const QString& code) const;
};

// The bases of a registrar's transit document (pg_based_info), each edited in
// TfrmBasedInfoEdit. The page hands it its index list with "tranzit_doc_id",
// which new rows copy, then the open bases query (SetDataSet).
class TfrmBasedInfo : public TfrmCustomList
{
    Q_OBJECT

public:
    explicit TfrmBasedInfo(QWidget* parent = nullptr);
    ~TfrmBasedInfo() override;

    // The list's binding; the contract kinds follow the open document.
    void SetDataSet(TDataSet* DataSet) override;

    // The text of the name column for the row: its narrative when filled,
    // else the dictionary's name of its contract kind, the kinds refreshed
    // for the open document's schema type and version first.
    QString gcContractCodeGetText(const TDataSet& row);

    TPartadDocType& PartadDocType() const { return *FPartadDocType; }

private:
    // Reads the kinds for the open document's "SchemaType" and "Version".
    void RefreshDocTypes();

    std::unique_ptr<TPartadDocType> FPartadDocType;
    // Set while the name column's text is being computed: a refresh that
    // repaints the grid does not come back into it.
    bool m_inGetText = false;
};
