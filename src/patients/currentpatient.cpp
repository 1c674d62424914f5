#include "currentpatient.h"

namespace vortan::patients {

CurrentPatient &CurrentPatient::instance()
{
    static CurrentPatient patient;
    return patient;
}

void CurrentPatient::set(int id)
{
    if (id == m_id)
        return;
    m_id = id;
    emit changed(id);
}

} // namespace vortan::patients
