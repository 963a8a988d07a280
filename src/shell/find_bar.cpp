#include "shell/find_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QWebEngineFindTextResult>
#include <QWebEnginePage>

namespace travalto {

namespace {

QToolButton* button(QWidget& bar, QStyle::StandardPixmap icon, const QString& name) {
    auto* made = new QToolButton(&bar);
    made->setIcon(bar.style()->standardIcon(icon, nullptr, &bar));
    made->setAutoRaise(true);
    made->setToolTip(name);
    made->setAccessibleName(name);
    // The field keeps the focus while the buttons are clicked.
    made->setFocusPolicy(Qt::NoFocus);
    return made;
}

} // namespace

FindBar::FindBar(QWebEnginePage& page, QWidget& window)
    : QWidget(&window)
    , page_(page)
    , window_(window)
    , field_(new QLineEdit(this))
    , status_(new QLabel(this)) {
    setObjectName(QStringLiteral("find-bar"));
    setAutoFillBackground(true);
    hide();

    field_->setPlaceholderText(QStringLiteral("Rechercher dans la page"));
    field_->setAccessibleName(QStringLiteral("Rechercher dans la page"));
    field_->setClearButtonEnabled(true);
    field_->setMinimumWidth(260);
    field_->installEventFilter(this);
    connect(field_, &QLineEdit::textChanged, this, [this] { find(false); });

    QToolButton* previous = button(*this, QStyle::SP_ArrowUp, QStringLiteral("Précédent"));
    QToolButton* next = button(*this, QStyle::SP_ArrowDown, QStringLiteral("Suivant"));
    QToolButton* close = button(*this, QStyle::SP_TitleBarCloseButton, QStringLiteral("Fermer"));
    connect(previous, &QToolButton::clicked, this, &FindBar::find_previous);
    connect(next, &QToolButton::clicked, this, &FindBar::find_next);
    connect(close, &QToolButton::clicked, this, &FindBar::close_bar);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->addWidget(field_);
    row->addWidget(status_);
    row->addWidget(previous);
    row->addWidget(next);
    row->addStretch();
    row->addWidget(close);

    connect(&page_, &QWebEnginePage::findTextFinished, this, &FindBar::show_result);
    // A new document has matches of its own.
    connect(&page_, &QWebEnginePage::loadFinished, this, [this](bool) {
        if (!isHidden()) {
            find(false);
        }
    });
    window_.installEventFilter(this);
}

void FindBar::open() {
    if (isHidden()) {
        // The view lays its page out inside its contents rectangle: the bar takes the strip
        // below it.
        window_.setContentsMargins(0, 0, 0, sizeHint().height());
        place();
        show();
        raise();
        find(false);
        emit opened();
    }
    field_->setFocus(Qt::ShortcutFocusReason);
    field_->selectAll();
}

void FindBar::close_bar() {
    if (isHidden()) {
        return;
    }
    hide();
    window_.setContentsMargins(0, 0, 0, 0);
    status_->clear();
    page_.findText(QString());
    window_.setFocus(Qt::OtherFocusReason);
    emit closed();
}

void FindBar::find_next() {
    find(false);
}

void FindBar::find_previous() {
    find(true);
}

void FindBar::find(bool backward) {
    if (field_->text().isEmpty()) {
        status_->clear();
        page_.findText(QString());
        return;
    }
    page_.findText(field_->text(),
                   backward ? QWebEnginePage::FindBackward : QWebEnginePage::FindFlags());
}

void FindBar::show_result(const QWebEngineFindTextResult& result) {
    if (isHidden() || field_->text().isEmpty()) {
        status_->clear();
    } else if (result.numberOfMatches() == 0) {
        status_->setText(QStringLiteral("Aucun résultat"));
    } else {
        status_->setText(
            QStringLiteral("%1 sur %2").arg(result.activeMatch()).arg(result.numberOfMatches()));
    }
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_) {
        if (event->type() == QEvent::Resize && !isHidden()) {
            place();
        }
        return false;
    }
    if (watched == field_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            find(key->modifiers() & Qt::ShiftModifier);
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            close_bar();
            return true;
        }
    }
    return false;
}

void FindBar::place() {
    const int height = sizeHint().height();
    setGeometry(0, window_.height() - height, window_.width(), height);
}

} // namespace travalto
