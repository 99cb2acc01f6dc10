/*
 * Installs a hook in data::Connection for the object's lifetime that reports a lost commit answer
 * once: the first time the states read by statesSql include state. Every later call returns false.
 */
#include "LostCommitAnswer.h"

#include "AppFixture.h"

#include "platform/data/Connection.h"

#include <QStringList>

namespace wqivtest {

LostCommitAnswer::LostCommitAnswer(const QString &statesSql, const QString &state)
{
    data::Connection::setCommitAnswerLost([this, statesSql, state] {
        if (m_lost || !companyValue(statesSql).split(u',').contains(state))
            return false;
        // The assignment yields true and sets m_lost, so only this first match counts.
        return m_lost = true;
    });
}

LostCommitAnswer::~LostCommitAnswer() { stop(); }

// An empty function removes the hook.
void LostCommitAnswer::stop() { data::Connection::setCommitAnswerLost({}); }

QString claimStatesSql(const QString &nrDoc)
{
    return QStringLiteral("select string_agg(l.stare, ',' order by l.id) from lucru_extern l"
                          " join lucru_extern_doc d on d.id_lucru = l.id where d.nr_doc = '%1'")
        .arg(nrDoc);
}

} // namespace wqivtest
