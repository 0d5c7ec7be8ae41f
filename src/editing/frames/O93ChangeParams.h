#pragma once

#include "editing/frames/SecList.h"

#include <QHash>
#include <QPair>

#include <vector>

// The width of a column given as a share of the grid's usable width: per
// cent of it, rounded up; 0 for a share of 0 or less.
int ColumnWidthOfPercent(int usableWidth, int percent);

// The parameter changes of order 93: securities lines whose parameter code
// shows its name and type from o93_change_params, with the columns the
// page adds.
class Tfrmo93_changeParams : public TfrmSecList
{
    Q_OBJECT

public:
    explicit Tfrmo93_changeParams(QWidget* parent = nullptr);
    ~Tfrmo93_changeParams() override;

    // A grid column for the field with the caption and a centred header. A
    // positive width is a per cent of the grid's usable width and turns the
    // automatic column width off; 0 or less gives the width 0.
    void AddColumn(const QString& AFieldName, const QString& ACaption, int AWidth);
    // Whether the grid still sizes its columns itself.
    bool AutoWidth() const;
    // The grid's client width less the row indicator and the vertical scroll bar.
    int UsableGridWidth() const;

    // The parameter's name and type of the current line (empty when the code
    // is not a parameter).
    QString ParamName() const;
    QString ParamType() const;

protected:
    QStringList ExtraColumns() const override;
    void SetUpFields() override;
    void ApplyColumns() override;

private:
    struct TColumn
    {
        QString FieldName;
        QString Caption;
        int Width;
    };
    void ApplyAddedColumn(const TColumn& column, int visual);

    std::vector<TColumn> m_columns;
    bool m_autoWidth = true;
    // name_param and param_type by field_code, read at each opening.
    QHash<QString, QPair<QString, QString>> m_params;
};
