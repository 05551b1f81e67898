#pragma once

class QAbstractScrollArea;
class QWheelEvent;

namespace toolkit {

// Hands a wheel turned over a small view floating above a list (a toast, a
// badge) to the list, as if the floating view were not there.
void forwardWheel(QWheelEvent* event, QAbstractScrollArea* list);

}  // namespace toolkit
