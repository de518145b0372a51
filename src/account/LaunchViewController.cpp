/*
 * Builds a plain view around one centred label, which starts empty and stretches to fill the
 * layout's height.
 */
#include "account/LaunchViewController.h"

#include <QVBoxLayout>

namespace account {

void LaunchViewController::loadView()
{
    auto* view = new QWidget;
    auto* layout = new QVBoxLayout(view);
    imageView = new QLabel(view);
    imageView->setAlignment(Qt::AlignCenter);
    imageView->setAccessibleName(QString());
    layout->addWidget(imageView, 1);
    setView(view);
}

} // namespace account
