#pragma once
// Reading a list box as a user sees it, and doing to it what the program never
// does itself: dragging a row by mouse, writing over one cell.
#include <gtest/gtest.h>
#include <QAbstractItemModel>
#include <QApplication>
#include <QDropEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QMimeData>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QStyle>
#include <QTextDocument>
#include <QToolTip>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>
#include "platform/core/text.h"
#include "platform/gui/listbox.h"

namespace TestSupport {

// The first selected row, -1 for none.
inline int listIndex(const Listbox& list)
{
    for (int r = 0; r < list.ListCount(); ++r)
        if (list.Selected(r))
            return r;
    return -1;
}

inline std::string heading(const Listbox& list, int column) { return FromTyped(list.headerItem()->text(column)); }

// Whether the columns have the widths of a text like "0%,10%,90%" given to
// SetColumnWidths: percentages of the list's width, 0 hidden.
inline bool hasColumnPercents(const Listbox& list, const std::vector<int>& percents)
{
    if (list.columnCount() != static_cast<int>(percents.size()))
        return false;
    const int total = list.viewport()->width() > 0 ? list.viewport()->width() : list.width();
    for (int c = 0; c < list.columnCount(); ++c) {
        const int want = static_cast<int>(total * percents[static_cast<size_t>(c)] / 100.0);
        if (list.isColumnHidden(c) != (want <= 0) || (want > 0 && list.columnWidth(c) != want))
            return false;
    }
    return true;
}

// Whether a row the list makes shows a check box in the column: a probe row is
// added at the end and taken away again.
inline bool isCheckBoxColumn(Listbox& list, int column)
{
    const QSignalBlocker quiet(&list);
    list.AddRow(std::vector<std::string>{});
    const std::unique_ptr<QTreeWidgetItem> probe(list.takeTopLevelItem(list.ListCount() - 1));
    return probe->data(column, Qt::CheckStateRole).isValid();
}

// Plain ASCII written over one cell, such as a key that no longer names its
// entry; the windows only ever add whole rows.
inline void overwriteCell(Listbox& list, int row, int column, const std::string& ascii)
{
    list.topLevelItem(row)->setText(column, QString::fromLatin1(ascii.data(), static_cast<qsizetype>(ascii.size())));
}

// Drags row `from` onto the upper half of the row now at `to` when moving up,
// the lower half when moving down, so that it ends at `to`, sending the events
// a mouse drag would (Qt's offscreen platform runs no drags). False when a row
// is missing, the list does not drag rows or the row did not move there.
inline bool dragRow(Listbox& list, int from, int to)
{
    QTreeWidgetItem* item = list.topLevelItem(from);
    QTreeWidgetItem* target = list.topLevelItem(to);
    if (!item || !target || list.dragDropMode() != QAbstractItemView::InternalMove)
        return false;
    list.SetListIndex(from);   // the press that starts a drag selects the row
    const std::unique_ptr<QMimeData> data(list.model()->mimeData({list.model()->index(from, 0)}));
    list.scrollToItem(target);
    const QRect rect = list.visualItemRect(target);
    const QPointF pos(rect.center().x(), to < from ? rect.top() + 1 : rect.bottom() - 1);
    const Qt::DropActions actions = Qt::MoveAction | Qt::CopyAction;
    QDragEnterEvent enter(pos.toPoint(), actions, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &enter);
    QDragMoveEvent move(pos.toPoint(), actions, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &move);
    QDropEvent drop(pos, actions, data.get(), Qt::LeftButton, Qt::NoModifier);
    if (move.isAccepted())
        QApplication::sendEvent(list.viewport(), &drop);
    return list.topLevelItem(to) == item;
}

// A paint device that keeps the texts painted on it and where they start, in
// the resolution of the widget painted.
class DrawnTexts : public QPaintDevice {
public:
    struct Text {
        QPointF at;
        QString text;
    };
    explicit DrawnTexts(const QWidget& like) : like_(like), engine_(*this) {}
    QPaintEngine* paintEngine() const override { return &engine_; }
    std::vector<Text> texts;

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return like_.width();
        case PdmHeight: return like_.height();
        case PdmDpiX: case PdmPhysicalDpiX: return like_.logicalDpiX();
        case PdmDpiY: case PdmPhysicalDpiY: return like_.logicalDpiY();
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        case PdmWidthMM: return like_.widthMM();
        case PdmHeightMM: return like_.heightMM();
        case PdmNumColors: return like_.colorCount();
        default: return 0;
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        explicit Engine(DrawnTexts& to) : QPaintEngine(QPaintEngine::AllFeatures), to_(to) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState& state) override
        {
            if (state.state() & QPaintEngine::DirtyTransform)
                transform_ = state.transform();
        }
        void drawTextItem(const QPointF& at, const QTextItem& item) override
        {
            to_.texts.push_back({transform_.map(at), item.text()});
        }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath&) override {}
        Type type() const override { return QPaintEngine::User; }

    private:
        DrawnTexts& to_;
        QTransform transform_;
    };
    const QWidget& like_;
    mutable Engine engine_;
};

// The text a cell shows, as the list paints it: whole, or cut short with "…".
inline QString shownCellText(Listbox& list, int row, int column)
{
    QTreeWidgetItem* item = list.topLevelItem(row);
    list.scrollToItem(item);
    const QRect cell(list.columnViewportPosition(column), list.visualItemRect(item).top(), list.columnWidth(column),
                     list.visualItemRect(item).height());
    DrawnTexts drawn(*list.viewport());
    list.viewport()->render(&drawn);
    std::vector<DrawnTexts::Text> inCell;
    for (const DrawnTexts::Text& t : drawn.texts)
        if (cell.contains(t.at.toPoint()))
            inCell.push_back(t);
    std::sort(inCell.begin(), inCell.end(), [](const auto& a, const auto& b) { return a.at.x() < b.at.x(); });
    QString shown;
    for (const DrawnTexts::Text& t : inCell)
        shown += t.text;
    return shown;
}

// What resting the mouse on a cell shows: the tooltip's text, read as plain
// text, or nothing when the list shows no tooltip there.
inline QString cellToolTip(Listbox& list, int row, int column)
{
    QTreeWidgetItem* item = list.topLevelItem(row);
    list.scrollToItem(item);
    const QPoint at(list.columnViewportPosition(column) + list.columnWidth(column) / 2,
                    list.visualItemRect(item).center().y());
    QHelpEvent help(QEvent::ToolTip, at, list.viewport()->mapToGlobal(at));
    QApplication::sendEvent(list.viewport(), &help);
    if (!help.isAccepted() || !QToolTip::isVisible())
        return {};
    const QString tip = QToolTip::text();
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument shown;
    shown.setHtml(tip);
    return shown.toPlainText();
}

// Each row of a plain column shows its text whole and has no tooltip there, or
// shows it cut short with "…" and whole as its tooltip. Returns the rows cut.
inline int expectRowsReadWhole(Listbox& list, int column)
{
    int cut = 0;
    for (int r = 0; r < list.ListCount(); ++r) {
        const QString whole = list.topLevelItem(r)->text(column);
        const QString shown = shownCellText(list, r, column);
        SCOPED_TRACE("row " + std::to_string(r) + ": " + whole.toStdString());
        if (shown == whole) {
            EXPECT_EQ(cellToolTip(list, r, column).toStdString(), "");
            continue;
        }
        ++cut;
        EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
        EXPECT_EQ(cellToolTip(list, r, column).toStdString(), whole.toStdString());
    }
    return cut;
}

}
