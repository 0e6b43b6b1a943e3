/*
 * Lays the model out before looking for headers, and clears the old spans, since a former header
 * row may now hold a server.
 */
#include "App/Screens/ServerSectionSpans.h"

#include "App/Screens/SectionedServerTableModel.h"

#include <QTableView>

void showServerSections(QTableView& table, SectionedServerTableModel& model) {
    model.reload();
    table.clearSpans();
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.layout().isHeader(static_cast<std::size_t>(row))) {
            table.setSpan(row, 0, 1, model.columnCount());
        }
    }
}
