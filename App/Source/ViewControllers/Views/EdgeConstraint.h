#pragma once

#include <QPointer>
#include <QWidget>

// Keeps one edge of a view at a fixed distance (the constant) from the same
// edge of its parent view. Changing the constant moves nothing until the view
// is laid out again with apply().
class EdgeConstraint {
public:
    enum class Edge { Leading, Bottom };

    EdgeConstraint(QWidget* item, Edge edge);

    double constant() const { return constant_; }
    void setConstant(double constant) { constant_ = constant; }

    void apply() const;

private:
    QPointer<QWidget> item_;
    Edge edge_;
    double constant_ = 0;
};
