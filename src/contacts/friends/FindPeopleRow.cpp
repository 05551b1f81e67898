#include "contacts/friends/FindPeopleRow.h"

#include "contacts/common/Hairline.h"
#include "contacts/common/ContactImages.h"
#include "contacts/common/LabelStyle.h"

#include "general/categories/UIColorUtility.h"

#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageView.h"

#include <QLabel>

QLabel* FindPeopleRow::build(QWidget* row, const QString& text) {
    auto* image = new toolkit::ImageView(ContactImages::named("findPeople.png"), row);
    image->setObjectName("findPeopleImage");
    auto* label = new QLabel(text, row);
    label->setObjectName("findPeopleLabel");
    label->setFont(toolkit::Fonts::systemFont(17));
    label->setWordWrap(true);
    toolkit::setBackgroundColor(label, Qt::white);
    LabelStyle::setColor(label, UIColorUtility::zarvoTextBlackColor());
    auto* line = new QWidget(row);
    line->setObjectName("findPeopleLine");
    toolkit::setBackgroundColor(line, UIColorUtility::zarvoSplitLineColor());
    layout(row, label);
    return label;
}

void FindPeopleRow::layout(QWidget* row, QLabel* label) {
    const double w = row->width();
    if (auto* image = row->findChild<QWidget*>("findPeopleImage", Qt::FindDirectChildrenOnly))
        toolkit::setFrame(image, 15, 15, 30, 30);
    toolkit::setFrame(label, 55, 0, w - 65, 60);
    if (auto* line = row->findChild<QWidget*>("findPeopleLine", Qt::FindDirectChildrenOnly))
        toolkit::setFrame(line, Hairline::snap(QRectF(55, 59.5, w - 55, 0.5)));
}
