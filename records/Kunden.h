#pragma once
// The customer list: active or all customers, new, open and delete.

#include "records/Stammliste.h"

class TForm_Kunden : public TForm_Stammliste {
    Q_OBJECT
public:
    explicit TForm_Kunden(QWidget *parent = nullptr);
};
