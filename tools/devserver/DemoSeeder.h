#pragma once

#include <QString>

class DevStore;

// "--seed demo": two schools of different forms of education with their regions, staff, budget years,
// ceilings, transfers and settings (devserver/demo.json of the installation), the reference tables and
// regions of the installation's template database, and the report files (the installation's report/ and
// query/ folders over the placeholders in devserver/reports/).
class DemoSeeder
{
public:
    // dbKey opens the template database app.db of the installation folder.
    DemoSeeder(DevStore& store, QString installFolder, QString dbKey);

    // Seeds an empty store; a store that already holds schools is left as it is (false).
    bool seed();

private:
    void copyTemplateTables();
    void seedReports();

    DevStore& m_store;
    QString m_installFolder;
    QString m_dbKey;
};
