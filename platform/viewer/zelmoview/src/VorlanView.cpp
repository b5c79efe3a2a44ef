/*
 * A model carries a type number; a view hands back the model pointer it was given.
 */
#include "VorlanView.h"

VorlanModel::VorlanModel(int modelType) : m_modelType(modelType) {}

int VorlanModel::GetModelType() { return m_modelType; }

VorlanModel::~VorlanModel() = default;

VorlanView::VorlanView(VorlanModel* model) : m_model(model) {}

VorlanModel* VorlanView::GetVorlanModel() { return m_model; }
