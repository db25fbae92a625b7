// Control layer.
