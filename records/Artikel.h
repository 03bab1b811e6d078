#pragma once
// The article list: active or all articles, new, open and delete.

#include "records/Stammliste.h"

class TForm_Artikel : public TForm_Stammliste {
    Q_OBJECT
public:
    explicit TForm_Artikel(QWidget *parent = nullptr);
};
