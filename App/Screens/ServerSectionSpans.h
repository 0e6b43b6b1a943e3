#pragma once

class QTableView;
class SectionedServerTableModel;

// Lays the model's sections out again after its lists changed, with each
// header row spanning the whole width of the table.
void showServerSections(QTableView& table, SectionedServerTableModel& model);
