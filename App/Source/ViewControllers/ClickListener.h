#pragma once

#include <QMouseEvent>
#include <QObject>

// Told of single clicks on a view. The operation is optional.
class ClickListener {
public:
    virtual ~ClickListener() = default;
    virtual void onClick(QMouseEvent* event) { static_cast<void>(event); }
};

Q_DECLARE_INTERFACE(ClickListener, "org.kavrin.ClickListener")
